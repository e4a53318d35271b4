// The log viewer.
#pragma once

#include "platform/forms/Form.h"

namespace kestrel {

struct App;

namespace forms {
class CommandButton;
class ListBox;
} // namespace forms

// The log viewer "Log": one line per whole record of the log of the due prompt's job (RunMode),
// oldest first, as month and day. The log is read as it is when the viewer opens, and the
// records counted then are LogCount.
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
