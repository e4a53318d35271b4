#pragma once

#include "platform/forms/Form.h"

namespace kestrel {

struct App;

namespace forms {
class CommandButton;
class ListBox;
} // namespace forms

// The log viewer "Log": one line per record of the log the due prompt holds open, oldest
// first, as month and day.
class Form8 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Form8";
    // A list longer than this shows only the newest records; a real log never gets there.
    static constexpr int kMaxLines = 32767;

    explicit Form8(App& app);

    forms::ListBox* List1;
    forms::CommandButton* Command1;

    void Command1_Click();

protected:
    void Form_Load() override;

private:
    App& m_app;
};

} // namespace kestrel
