#include "addressbook/addr3.h"

#include "addressbook/DialCommand.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QtDebug>

namespace kestrel {

using namespace forms;

namespace {

enum
{
    kCancel = 0,
    kTalk = 1
};

} // namespace

addr3::addr3(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::FixedDialog, false);
    setCaption(QString());
    setBackColor(rgb(192, 192, 192));
    setTag(QStringLiteral("Dialer \\ talk form"));
    Move(3870, 3345, 2325, 1320);

    // Cancel lies over Talk where the two touch.
    // clang-format off
    addControls({
      // control              name          in  left, top, width, height  caption   font                     tag             fore         back
        {Text1,               "Text1",      {}, {315, 105, 1695, 360},    {},       {"MS Sans Serif", 9.75}, "phone number", {},          {255, 255, 255}},
        {Command3D1,          "Command3D1", {}, {105, 525, 2115, 330},    "Dial",   {},                      {},             {255, 0, 0}},
        {{Command1, kTalk},   "Command1",   {}, {210, 945, 960, 240},     "Talk",   {},                      "talk"},
        {{Command1, kCancel}, "Command1",   {}, {1155, 945, 960, 240},    "Cancel", {},                      "cancel"},
    });
    // clang-format on
    // Cancel comes before Talk in the tab order.
    Command1(kCancel)->setTabIndex(2);
    Command3D1->onClick = [this] { Command3D1_Click(); };
    for (auto [index, b] : Command1)
        b->onClick = [this, index] { Command1_Click(index); };
    setCancelButton(Command1(kCancel));
}

addr3::~addr3() = default;

// However the window goes (Talk, Cancel, Esc, the window manager, the end of the program), the
// modem is let go of at once, with a command still on its way.
void addr3::Form_Unload(int&)
{
    Comm1.reset();
}

void addr3::Form_Load()
{
    PlaceForm(m_app, *this);
    Command1(kTalk)->setEnabled(false);
}

void addr3::Command3D1_Click()
{
    // The number is checked before the port is touched, so a refused number sends nothing.
    const DialCommand command = dialCommand(Text1->Text());
    if (command.refused()) {
        m_app.platform.messageBox(this, command.problem, kAppTitle, MessageIcon::Exclamation,
                                  MessageButtons::Ok);
        return;
    }
    const int port = dialPortNumber(m_app.shared.ComPort);
    if (port == 0) {
        deviceUnavailable(QStringLiteral("no serial port is set up (ComPort is \"%1\")")
                              .arg(m_app.shared.ComPort));
        return;
    }
    if (Comm1) {
        deviceUnavailable(QStringLiteral("COM%1 is open already").arg(port));
        return;
    }
    QString error;
    Comm1 = m_app.platform.openSerialPort(port, &error);
    if (!Comm1) {
        deviceUnavailable(error);
        return;
    }
    // The window goes on answering while the modem takes the command: Cancel, Esc and
    // closing end the wait and let go of the port.
    Comm1->write(command.bytes, kDialWriteTimeoutMs,
                 [this](const QString& failure) { dialCommandWritten(failure); });
}

void addr3::dialCommandWritten(const QString& error)
{
    if (!error.isEmpty()) {
        deviceUnavailable(error);
        return;
    }
    Command3D1->setCaption(QStringLiteral("Dialing..."));
    Command1(kTalk)->setEnabled(true);
}

void addr3::Command1_Click(int)
{
    Comm1.reset();
    unload();
}

void addr3::deviceUnavailable(const QString& reason)
{
    // The message says no more than this; the reason is for whoever runs the program from a
    // terminal.
    qWarning().noquote() << "Dialer:" << reason;
    m_app.platform.messageBox(this, QStringLiteral("Device unavailable..."), kAppTitle,
                              MessageIcon::None, MessageButtons::Ok);
}

void DialNumber(App& app, const QString& number)
{
    addr3* dialer = app.forms.load<addr3>(app);
    dialer->Text1->setText(number);
    dialer->showModal();
}

} // namespace kestrel
