// The address list.
#pragma once

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <QImage>
#include <QString>
#include <functional>

namespace kestrel {

struct App;

namespace forms {
class Command3D;
class CommandButton;
class HScrollBar;
class Label;
class Line;
class ListBox;
class PictureBox;
} // namespace forms

// The address list: one book at a time, its names sorted on the right, the picked entry's
// name, address and phone numbers on the picture panel on the left, letter buttons that
// narrow the list to one initial of the last name, and buttons to switch books, add, edit,
// delete and close. The list is read again from the book whenever the window becomes the
// program's active window.
class addr1 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "addr1";

    explicit addr1(App& app);

    forms::PictureBox* Picture1;
    forms::Label* Label1;
    forms::Label* Label2;
    forms::Line* Line1;
    forms::ListBox* List1;
    forms::ControlArray<forms::CommandButton> Command1;
    forms::Label* Label3;
    forms::Label* Label4;
    forms::Label* Label5;
    forms::Label* Label6;
    forms::ListBox* List2;
    forms::PictureBox* Picture2;
    forms::ControlArray<forms::Command3D> Command3D1;
    forms::PictureBox* Picture3;
    forms::HScrollBar* HScroll1;
    forms::Command3D* Command3D2;
    forms::ControlArray<forms::Command3D> Command3D4;
    forms::Command3D* Command3D3;
    forms::Command3D* Command3D5;

    // Rebuilds the window from the book on show and picks list position sel.
    void LoadAddressList(int sel);
    // Shows the entry at a position of List2; a position without an entry changes nothing.
    void ShowAddress(int pos);

    // Called with the number of a phone button; whoever opens the window sets it (the bar
    // hands the number to the dialer).
    std::function<void(const QString& number)> onDial;

    void List2_Click();
    void HScroll1_Change();
    void Command3D1_Click(int index);
    void Command3D2_Click();
    void Command3D3_Click();
    void Command3D4_Click(int index);
    void Command3D5_Click();
    void Command1_Click(int index);

protected:
    void Form_Activate() override;

private:
    void createControls();
    void editEntry(int k);
    void deleteEntry(int k);
    // The record number of the picked entry of List2; 0 when none is picked.
    int pickedRecord() const;
    // The picture of the book on show: the picture file in the program directory when one
    // can be read, otherwise our own.
    QImage bookPicture(bool yellowPages);
    // Shows a problem with a book file once: the same problem again (as every activation
    // meets it) is not shown twice in a row.
    void reportReadProblem(const QString& problem);

    App& m_app;
    QString m_lastReadProblem;
    struct CachedPicture
    {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        QImage image;
    };
    CachedPicture m_pictures[2];
};

// LoadAddressList of the program: the list window, when it is open, shows the book on show
// again with position sel picked. With the window closed there is nothing to show; it reads
// the book when it next opens.
void LoadAddressList(App& app, int sel);

} // namespace kestrel
