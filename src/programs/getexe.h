// The program setup dialog.
#pragma once

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <optional>

namespace kestrel {

struct App;

namespace forms {
class Command3D;
class CommandButton;
class DirList;
class DriveList;
class FileList;
class HScrollBar;
class Image;
class Label;
class Panel3D;
class PictureBox;
class Shape;
class TextBox;
} // namespace forms

// The names of the files the program setup dialog lists besides the executable ones: the
// program files of the old desktop.
inline const QString kProgramFilePattern = QStringLiteral("*.exe;*.com;*.bat");

// The program setup dialog "Setup your Programs": defines the program button of the slot
// ProgramSlot. The user picks a program file from the drive, folder and file lists, one of its
// icons from four scrollable previews, types a title and parameters, and saves with ADD, which
// writes the slot's entry and rebuilds the bar's program buttons.
class Form4 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Form4";

    explicit Form4(App& app);

    forms::DriveList* Drive1;
    forms::DirList* Dir1;
    forms::FileList* File1;
    forms::Image* Image1;
    forms::Label* Label1;
    forms::Shape* Shape1;
    forms::ControlArray<forms::PictureBox> Picture1;
    forms::HScrollBar* HScroll1;
    forms::PictureBox* Picture2;
    forms::TextBox* Text1;
    forms::TextBox* Text2;
    forms::CommandButton* CmdRun;
    forms::Command3D* Command3D1;
    forms::Panel3D* Panel3D1;

    // The icon number (from 1) chosen by a click on a preview; 0 when none has been chosen.
    // Every opening starts from 0.
    int ChosenIconNumber = 0;
    // The value of HScroll1 the previews were last laid out for.
    int PreviewScrollValue = 0;

    // Fills the dialog in from the entry of ProgramSlot, before it is shown for editing. The
    // entry itself is not changed.
    void fillInForEditing();

    // Draws icons of SelectedProgramFile: with which -1 the first count of them (at most four)
    // into the previews, with which >= 1 that icon into Image1 through Picture2.
    void ShowFileIcons(int count, int which);

    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void HScroll1_Change();
    void Picture1_Click(int index);
    void Text1_GotFocus();
    void Text2_GotFocus();
    void Text1_KeyPress(int& keyAscii);
    void Text1_Change();
    void CmdRun_Click();
    void Command3D1_Click();

protected:
    // However the dialog closes, it no longer works on the slot.
    void Form_Unload(int& cancel) override;

private:
    void createControls();
    void showHelp(forms::Control* control, const QString& text);
    void resetFilePattern();
    // Counts the icons of SelectedProgramFile and lays out the scroll bar and the previews.
    void layOutPreviews();
    void clearPreviews();
    // The icon number preview index shows (and a click on it chooses), from 1.
    int previewIconNumber(int index) const;
    // Names the previews after the icons they show, for screen readers.
    void namePreviews();
    void drawPreview(int index, int iconIndex);
    // A text box's text, or what it was filled in with when it still shows that unchanged, so
    // that bytes which are not UTF-8 go back as they came.
    QString keptText(const forms::TextBox* box, const std::optional<QString>& filled) const;

    App& m_app;
    bool m_layingOut = false;
    std::optional<QString> m_filledTitle;
    std::optional<QString> m_filledParameters;
};

// Opens the program setup dialog for ProgramSlot, as the popup menu does: empty for adding,
// or filled in from the slot's entry for editing; centred and modal. Returns when it has
// closed.
void openProgramSetup(App& app, bool forEditing);

} // namespace kestrel
