// Test forms of the window toolkit on the real desktop, for the desktop tests and for looking
// at the controls. "toolkit_demo MODE" shows the forms of one mode and prints a line
// "NAME 0xWINDOW" for each of them, then "ready"; what happens later is printed as it happens.
//   nobox    a window without control box and with an empty caption, and one with a control
//            box, minimise and maximise buttons
//   popup    a window whose background opens a popup menu at the mouse on a right click
//   gallery  every control of the toolkit on one window
//   message TITLE TEXT
//            a message box of the platform, announced as "Message"; "answered N" follows
#include "platform/forms/Buttons.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frames.h"
#include "platform/forms/Lists.h"
#include "platform/forms/Menus.h"
#include "platform/forms/ScrollBars.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/ThreeD.h"
#include "platform/linux/LinuxPlatform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>

using namespace kestrel;
using namespace kestrel::forms;

namespace {

// Every line for the reader goes through here. A pipe is normally block-buffered, so without the
// flush a waiting test would see nothing until the buffer filled or the program ended.
// qPrintable's buffer lives to the end of the statement, which is long enough for printf.
void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void announce(Form* form)
{
    // winId() makes the native window if there is none yet, so the number printed can be used at
    // once. The arguments 0 and 16 mean no padding and base 16: an id of 255 is printed as 0xff.
    say(QStringLiteral("%1 0x%2").arg(form->formName()).arg(form->winId(), 0, 16));
}

// The popup's form: a right click on its background opens the menu where the mouse is.
class PopupForm : public Form
{
public:
    explicit PopupForm(Platform& p) : Form(p, QStringLiteral("Popup"))
    {
        setWindowStyle(BorderStyle::FixedSingle, true, true);
        setCaption(QStringLiteral("Popup"));
        Move(3000, 3000, 6000, 4500);
        m_menu = addMenu(QStringLiteral("mnu_menu"), -1, QStringLiteral("Menu"));
        // Hidden as an entry of the window itself; the mouse handler below opens it as a popup
        // instead.
        m_menu->setVisible(false);
        const char* items[] = {"Disabled", "-", "Run", "Exit"};
        for (const char* caption : items) {
            Menu* item =
                addMenu(QStringLiteral("mnu_item"), -1, QString::fromLatin1(caption), m_menu);
            // The item pointer is captured by value, because the loop variable is gone by the time
            // of a click. Choosing "Run" prints "clicked Run" and also changes the window's
            // caption, an effect that can be seen from outside the process.
            item->onClick = [this, item] {
                say(QStringLiteral("clicked ") + item->Caption());
                if (item->Caption() == QLatin1String("Run"))
                    setCaption(QStringLiteral("ran"));
            };
            if (item->Caption() == QLatin1String("Disabled"))
                item->setEnabled(false);
        }
        // Where the popup opened, so that a test can compare it with the mouse.
        connect(m_menu->subMenu(), &QMenu::aboutToShow, this, [this] {
            // aboutToShow comes before the menu is on the screen, when its position need not be
            // final, so it is read 200 ms later. The timer has this form as its context and is
            // dropped if the form is destroyed first.
            QTimer::singleShot(200, this, [this] {
                QMenu* popup = m_menu->subMenu();
                say(QStringLiteral("popup %1 %2").arg(popup->x()).arg(popup->y()));
            });
        });
    }

protected:
    void Form_MouseDown(int button, int, double, double) override
    {
        if (button == RightButton) {
            PopupMenu(m_menu);
            // Printed when PopupMenu returns, so the line is true only as long as that call blocks
            // until the menu has closed.
            say(QStringLiteral("popup closed"));
        }
    }

private:
    Menu* m_menu;
};

// Builds the window and wires its controls but does not show it; the caller does that. A control
// given a container as last argument is placed relative to that container, the others relative to
// the form.
Form* gallery(Platform& p)
{
    auto* f = new Form(p, QStringLiteral("Gallery"));
    f->setWindowStyle(Form::BorderStyle::Sizable, true);
    f->setCaption(QStringLiteral("Utility"));
    f->Move(600, 600, 9600, 6600);
    f->setFont(makeFont(QStringLiteral("MS Sans Serif"), 8.25, true));

    auto* title = f->add<Label>(QStringLiteral("Label1"), -1, {315, 150, 2000, 540});
    title->setFont(makeFont(QStringLiteral("MS Sans Serif"), 18, true));
    title->setCaption(QStringLiteral("Set"));
    // The rectangle is left empty because setPoints gives the line its place: level at 735, from
    // 210 to 1755.
    auto* rule = f->add<Line>(QStringLiteral("Line1"), -1, {});
    rule->setPoints(210, 735, 1755, 735);
    rule->setColor(QColor(255, 0, 0));
    rule->setBorderWidth(3);
    auto* time = f->add<TextBox>(QStringLiteral("Text1"), -1, {1575, 420, 900, 330});
    time->setText(QStringLiteral("07:30"));
    auto* pm = f->add<Check3D>(QStringLiteral("Check3D1"), -1, {1785, 840, 700, 225});
    pm->setCaption(QStringLiteral("PM"));
    pm->setValue(1);
    auto* plainCheck = f->add<CheckBox>(QStringLiteral("Check1"), -1, {1785, 1100, 1200, 225});
    plainCheck->setCaption(QStringLiteral("Plain"));
    plainCheck->setValue(1);

    auto* exit = f->add<Frame3D>(QStringLiteral("Frame3D1"), -1, {2900, 150, 2640, 1380});
    exit->setCaption(QStringLiteral("EXIT Options"));
    const char* exits[] = {"Reboots and Starts Win", "Restarts Windows", "Exits Windows"};
    // These options are children of the form and merely lie over the frame: 3005 - 2900 = 105 and
    // 465 - 150 = 315, the same offsets the options inside the next frame are given directly. The
    // rows start at 465, 780 and 1095, and the third is chosen.
    for (int i = 0; i < 3; ++i) {
        auto* o = f->add<OptionButton>(QStringLiteral("Option%1").arg(i + 1), -1,
                                       {3005, 465.0 + 315 * i, 2445, 225});
        o->setCaption(QString::fromLatin1(exits[i]));
        o->setValue(i == 2);
    }
    auto* times = f->add<Frame3D>(QStringLiteral("Frame3D2"), -1, {5700, 150, 2325, 1275});
    times->setCaption(QStringLiteral("TIME Options"));
    const char* clocks[] = {"   12:00 PM", "   DAY MON 31", "   24:00:00"};
    for (int i = 0; i < 3; ++i) {
        auto* o = f->add<Option3D>(QStringLiteral("Option3D%1").arg(i + 1), -1,
                                   {105, 315.0 + 315 * i, 2100, 225}, times);
        o->setCaption(QString::fromLatin1(clocks[i]));
        o->setValue(i == 0);
    }
    auto* dialer = f->add<Frame3D>(QStringLiteral("Frame3D3"), -1, {5700, 1500, 2325, 855});
    dialer->setCaption(QStringLiteral("Phone Dialer"));
    auto* port = f->add<ComboBox>(QStringLiteral("Combo1"), -1, {315, 315, 1800, 360}, dialer);
    for (const char* s : {"COM1", "COM2", "COM3", "COM4"})
        port->AddItem(QString::fromLatin1(s));
    // This text is none of the four entries, so the box has to show something its list does not
    // hold.
    port->setText(QStringLiteral("Not Setup"));
    auto* interval = f->add<ComboBox>(QStringLiteral("Combo2"), -1, {8200, 150, 1200, 300});
    interval->setComboStyle(ComboBox::DropDownList);
    for (const char* s : {"7 Days", "14 Days", "Monthly", "Daily", "None"})
        interval->AddItem(QString::fromLatin1(s));
    interval->setListIndex(2);

    auto* names = f->add<ListBox>(QStringLiteral("List2"), -1, {105, 1700, 2200, 1600});
    // The names mix upper and lower case to make the sort order visible: ignoring case gives
    // adams, Brown, carter, Smith, while plain character codes would give Brown, Smith, adams,
    // carter.
    names->setSorted(true);
    for (const char* s : {"Smith John", "adams Ann", "Brown Bob", "carter Cy"})
        names->AddItem(QString::fromLatin1(s));
    names->setListIndex(1);
    auto* drive = f->add<DriveList>(QStringLiteral("Drive1"), -1, {2500, 1700, 2295, 315});
    auto* dir = f->add<DirList>(QStringLiteral("Dir1"), -1, {2500, 2050, 2295, 1500});
    auto* files = f->add<FileList>(QStringLiteral("File1"), -1, {4900, 2600, 2370, 1500});
    files->setPattern(QStringLiteral("*.*"));
    // A change passes from drive to folder list to file list. The handlers copy the pointers,
    // since these locals end with the function while the controls live on. They are set before the
    // first setPath, so that a change it reports reaches the file list too.
    drive->onChange = [drive, dir] { dir->setPath(drive->Drive()); };
    dir->onChange = [dir, files] { files->setPath(dir->Path()); };
    dir->setPath(QStringLiteral("/usr"));

    auto* scroll = f->add<HScrollBar>(QStringLiteral("HScroll1"), -1, {105, 3450, 2200, 240});
    scroll->setMin(4);
    scroll->setMax(9);
    scroll->setValue(6);
    auto* frameShape = f->add<Shape>(QStringLiteral("Shape1"), -1, {7400, 2600, 2000, 600});
    frameShape->setBackStyle(1);
    frameShape->setBackColor(QColor(192, 192, 192));
    frameShape->setBorderColor(QColor(128, 128, 128));
    auto* circle = f->add<Shape>(QStringLiteral("Shape2"), -1, {7400, 3300, 900, 700});
    // The box is 900 by 700, so a circle cannot fill it as an ellipse would.
    circle->setShape(Shape::Circle);
    circle->setFillStyle(Shape::FillSolid);
    circle->setFillColor(QColor(255, 255, 0));
    auto* rounded = f->add<Shape>(QStringLiteral("Shape3"), -1, {8400, 3300, 1000, 700});
    rounded->setShape(Shape::RoundedRectangle);
    rounded->setBorderWidth(2);
    rounded->setBorderColor(QColor(0, 0, 255));

    auto* picture = f->add<PictureBox>(QStringLiteral("Picture1"), -1, {105, 3800, 3000, 1200});
    picture->setBackColor(QColor(255, 255, 0));
    auto* number = f->add<Label>(QStringLiteral("Label3"), -1, {150, 150, 1590, 330}, picture);
    number->setBorderStyle(1);
    number->setAlignment(Qt::AlignCenter);
    number->setBackColor(Qt::white);
    // A label that does not fill its background lets what lies behind show through, here the
    // yellow of the picture box.
    number->setAutoFillBackground(true);
    number->setCaption(QStringLiteral("555-0134"));
    auto* home =
        f->add<CommandButton>(QStringLiteral("Command1"), 0, {1850, 150, 750, 330}, picture);
    home->setCaption(QStringLiteral("Home"));

    auto* ok = f->add<CommandButton>(QStringLiteral("Command10"), -1, {3300, 4000, 1800, 435});
    ok->setCaption(QStringLiteral("OK"));
    f->setDefaultButton(ok);
    auto* cancel = f->add<Command3D>(QStringLiteral("Command3D1"), -1, {5300, 4000, 1065, 435});
    cancel->setCaption(QStringLiteral("Cancel"));
    f->setCancelButton(cancel);
    // Unloading the form is also what ends the program, through the unloaded signal that main
    // connects.
    cancel->onClick = [f] { f->unload(); };
    auto* help = f->add<Panel3D>(QStringLiteral("Panel3D1"), -1, {0, 5100, 9500, 330});
    help->setBevel(Bevel::Inset);
    help->setCaption(QStringLiteral("Move over Controls for HELP !"));
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // The end is decided by the unloaded signal or by the answer to the message box, not by Qt
    // noticing that the last window has closed.
    QApplication::setQuitOnLastWindowClosed(false);
    // Done before any form is built, because the gallery asks for "MS Sans Serif" while it is
    // being made.
    installFontSubstitutions();
    LinuxPlatform platform;
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");

    // Both title and text are needed, which makes argc 4. With fewer, "message" falls through to
    // the gallery, as any unknown mode does.
    if (mode == QLatin1String("message") && argc > 3) {
        // The box is announced once it is up; the program ends when it is answered.
        QTimer poll;
        // messageBox does not return until it is answered, so the box is announced from a timer
        // running in its event loop. The reference to poll stays valid because poll outlives that
        // call.
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            QWidget* box = QApplication::activeModalWidget();
            // The box can already be the active modal widget before it is visible; the next tick,
            // 20 ms later, looks again.
            if (!box || !box->isVisible())
                return;
            poll.stop();
            say(QStringLiteral("Message 0x%1").arg(box->winId(), 0, 16));
            say(QStringLiteral("ready"));
        });
        poll.start(20);
        // The text comes before the title here, the reverse of the command line, hence argv[3]
        // ahead of argv[2].
        const MessageResult answer = platform.messageBox(nullptr, QString::fromLocal8Bit(argv[3]),
                                                         QString::fromLocal8Bit(argv[2]),
                                                         MessageIcon::None, MessageButtons::Ok);
        say(QStringLiteral("answered %1").arg(static_cast<int>(answer)));
        return 0;
    }

    std::vector<Form*> forms;
    if (mode == QLatin1String("nobox")) {
        auto* bare = new Form(platform, QStringLiteral("NoBox"));
        bare->setWindowStyle(Form::BorderStyle::Sizable, true);
        bare->setCaption(QString());
        // This window spans 1500 to 3375 downwards and the next starts at 6000, so neither covers
        // the other.
        bare->Move(1500, 1500, 4350, 1875);
        auto* boxed = new Form(platform, QStringLiteral("Boxed"));
        boxed->setWindowStyle(Form::BorderStyle::Sizable, true, true, true, true);
        boxed->setCaption(QStringLiteral("Boxed"));
        boxed->Move(1500, 6000, 4350, 1875);
        forms = {bare, boxed};
    } else if (mode == QLatin1String("popup")) {
        forms = {new PopupForm(platform)};
    } else {
        forms = {gallery(platform)};
    }
    for (Form* f : forms) {
        // Connected for each form, so in the "nobox" mode unloading either of the two windows ends
        // the program.
        QObject::connect(f, &Form::unloaded, [] { QCoreApplication::exit(0); });
        f->showModeless();
        announce(f);
    }
    // Comes after the lines of all the forms, so a reader can collect names up to it. The main
    // event loop starts only afterwards, so painting may still be to come.
    say(QStringLiteral("ready"));
    return QApplication::exec();
}
