// The dialer.
#pragma once

#include "platform/SerialService.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <memory>

namespace kestrel {

struct App;

namespace forms {
class Command3D;
class CommandButton;
class TextBox;
} // namespace forms

// The dialer: sends the number in its box to the modem on the port the settings name, so the
// user can pick up the telephone and talk. "Talk" and "Cancel" let go of the modem and close
// the window.
class addr3 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "addr3";

    explicit addr3(App& app);
    ~addr3() override;

    forms::TextBox* Text1;
    forms::Command3D* Command3D1;
    forms::ControlArray<forms::CommandButton> Command1;
    // The modem port: open from a successful opening in "Dial" until the window closes.
    std::unique_ptr<SerialLine> Comm1;

    void Command3D1_Click();
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    // The end of the dial command's write; error is empty when the modem has it.
    void dialCommandWritten(const QString& error);
    void deviceUnavailable(const QString& reason);

    App& m_app;
};

// Opens the dialer with number in its box and shows it modal; returns once it has closed.
void DialNumber(App& app, const QString& number);

} // namespace kestrel
