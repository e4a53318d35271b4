#pragma once

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

namespace kestrel {

struct App;

namespace forms {
class CommandButton;
class Image;
class Label;
} // namespace forms

// The alarm window: names the time it rang, beeps once, stays above all windows, and is
// acknowledged ("Thanks...") or snoozed ("Snooze..."); either button destroys it.
class Form6 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Form6";

    explicit Form6(App& app);

    forms::Image* Image1;
    forms::Label* Label1;
    forms::ControlArray<forms::CommandButton> Command1;

    void Command1_Click(int index);

protected:
    void Form_Load() override;
    // Only its two buttons close it: the window manager's close is refused.
    void closeEvent(QCloseEvent* event) override;

private:
    App& m_app;
};

} // namespace kestrel
