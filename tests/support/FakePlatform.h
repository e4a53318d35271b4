#pragma once

#include "platform/Platform.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace kestrel::test {

// A platform for tests: folders in a fresh temporary directory, the metrics of a 640 x 480
// screen at 15 twips per pixel, and a record of everything the program asked of it.
class FakePlatform : public Platform
{
public:
    FakePlatform();

    QString profileDirectory() const override { return profileDir; }
    QString programDirectory() const override { return programDir; }
    QString windowsDirectory() const override { return profileDir; }

    bool previousInstanceRunning() override;

    int captionHeight() const override { return caption; }
    int captionButtonWidth() const override { return captionButton; }
    double twipsPerPixelX() const override { return twipsPerPixel; }
    double twipsPerPixelY() const override { return twipsPerPixel; }
    QSize screenSize() const override { return screen; }

    void makeTopmost(QWidget* window) override;
    void setDock(QWidget* window, DockEdge edge) override;

    MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageIcon icon, MessageButtons buttons) override;
    void beep() override { ++beeps; }
    void yield() override;
    void endProgram(int exitCode) override;

    struct Message
    {
        QString text;
        QString title;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct Dock
    {
        QWidget* window;
        DockEdge edge;
    };

    QTemporaryDir root;
    QString profileDir;
    QString programDir;
    bool otherInstanceRunning = false;
    int instanceChecks = 0;
    int caption = 20;
    int captionButton = 18;
    double twipsPerPixel = 15;
    QSize screen{640, 480};

    std::vector<Message> messages;
    // Answers for the next message boxes; Ok (or the first button) when empty.
    std::deque<MessageResult> answers;
    std::vector<QWidget*> topmost;
    std::vector<Dock> docks;
    int beeps = 0;
    int yields = 0;
    std::function<void()> onYield;
    bool ended = false;
    int exitCode = -1;
    // Names of the calls in the order they were made, for sequence checks.
    QStringList calls;
};

} // namespace kestrel::test
