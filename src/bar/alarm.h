// The alarm window.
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
// acknowledged ("Thanks...") or snoozed ("Snooze..."); either button destroys it. It shows
// without taking the keyboard, so that typing meant for another window cannot answer it
// unseen; a click, or the keyboard once the user has activated it, answers it.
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
    // The alarm falls due again while the window is still there (minimised, hidden or under
    // other windows since it last rang): it names the time anew, comes back and beeps.
    void ringAgain();

protected:
    void Form_Load() override;
    // Only its two buttons close it: the window manager's close is refused.
    void closeEvent(QCloseEvent* event) override;

private:
    App& m_app;
};

} // namespace kestrel
