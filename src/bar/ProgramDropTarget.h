#pragma once

#include <QHash>
#include <QObject>

class QWidget;

namespace kestrel {

struct App;
class Form1;

// Lets the program buttons of the bar take a program file or a desktop entry dropped on them
// from a file manager (a text/uri-list). The file is worked on once the drop has ended, so that
// a message never holds up the program the drag came from.
class ProgramDropTarget : public QObject
{
    Q_OBJECT
public:
    ProgramDropTarget(App& app, Form1& bar);

    // Lets the button of a program slot (1 to 21) take drops.
    void watch(QWidget* button, int slot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    App& m_app;
    Form1& m_bar;
    QHash<QObject*, int> m_slots;
    // Whether the drag over the button carries a file a program button can take.
    bool m_acceptable = false;
};

} // namespace kestrel
