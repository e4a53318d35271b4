// The interval dialog.
#pragma once

#include "platform/forms/Form.h"

namespace kestrel {

struct App;

namespace forms {
class ComboBox;
class CommandButton;
class Label;
class PictureBox;
class Shape;
} // namespace forms

// The interval dialog "Set Time": picks how often the due prompt's job is due. It changes
// EditInterval only; the prompt saves it.
class Form5 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Form5";

    explicit Form5(App& app);

    forms::Label* Label1;
    forms::Shape* Shape1;
    forms::PictureBox* Picture1;
    forms::Label* Label2;
    forms::ComboBox* Combo1;
    forms::CommandButton* Command1;
    forms::CommandButton* Command2;

    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    App& m_app;
};

} // namespace kestrel
