/*
 * Runs the dialog that defines one program button. openProgramSetup works on the slot in
 * shared.ProgramSlot, fills the form when editing and blocks until it closes. A file click stores
 * shared.SelectedProgramFile, from which layOutPreviews draws the icons, and a preview click sets
 * ChosenIconNumber. CmdRun_Click joins these with the two text boxes, writes the entry, closes the
 * form and has the bar reload its buttons. The value of HScroll1 ties the previews to icon
 * numbers, so code that changes it has to redraw and rename them.
 */
#include "programs/getexe.h"

#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/Platform.h"
#include "platform/RawBytes.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/ScrollBars.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/ThreeD.h"
#include "programs/EntryWriter.h"
#include "programs/ProgramEntry.h"
#include "programs/ProgramIcons.h"

#include <QDir>
#include <QFileInfo>

namespace kestrel {

using namespace forms;

namespace {

// Besides being the starting text of Text1, this marks the box as untouched: CmdRun_Click stores
// an empty title for it. Typed letters become capitals, so a typed TITLE still counts as a title.
const QString kTitleDesign = QStringLiteral("Title");
const QString kParametersDesign = QStringLiteral("Parameters");
const QString kTitleTooLarge = QStringLiteral("Title to Large");
// Room below the help line; the design height leaves none under a caption bar.
constexpr double kBottomMargin = 105;

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The folder part of an entry's program path: before its last "/", or before its last "\" for
// a path of the old desktop; nothing when the path names no folder.
std::optional<QString> folderOf(const QString& programPath)
{
    // A "/" anywhere decides for "/", so a backslash in a Linux name stays part of it:
    // "/opt/a\b/run" gives "/opt/a\b", while "C:\APPS\EDIT.EXE" gives "C:\APPS".
    const QChar separator =
        programPath.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    const qsizetype last = programPath.lastIndexOf(separator);
    if (last < 0)
        return std::nullopt;
    // For "/run" the text before the separator would be empty, so the root folder is given as the
    // separator itself.
    if (last == 0)
        return QString(separator);
    return programPath.left(last);
}

} // namespace

Form4::Form4(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::FixedSingle, true);
    setCaption(QStringLiteral("Setup your Programs"));
    setBackColor(rgb(192, 192, 192));
    setForeColor(rgb(0, 0, 0));
    setTag(QStringLiteral("getexe form"));
    Move(645, 2730, 5595, 4770);
    createControls();
    // The help panel ends at 4305 + 330, so 4740 is needed with the margin. The shortfall inside
    // is added to the outer height: an inner height of 4400 makes the form grow by 340.
    const double needed = Panel3D1->Top() + Panel3D1->Height() + kBottomMargin;
    if (ScaleHeight() < needed)
        setHeight(Height() + needed - ScaleHeight());
}

void Form4::createControls()
{
    // The prompt lies below the chosen icon, which covers it once there is one.
    // clang-format off
    addControls({
      // control        name          in  left, top, width, height  caption                       font  tag                             fore             back             style
        {Drive1,        "Drive1",     {}, {210, 210, 2295, 315},    {},                           {},   "drive"},
        {Dir1,          "Dir1",       {}, {210, 525, 2295, 2055},   {},                           {},   "dir",                          {},              {255, 255, 255}},
        {File1,         "File1",      {}, {2730, 210, 2370, 2370},  {},                           {},   "file",                         {},              {255, 255, 255}},
        {Label1,        "Label1",     {}, {315, 2835, 645, 645},    "Select a Picture",           {},   {},                             {},              {},              Centred | WordWrap | Transparent},
        {Image1,        "Image1",     {}, {105, 2730, 960, 855},    {},                           {},   "selected icon",                {},              {},              Stretch | Bordered},
        {Shape1,        "Shape1",     {}, {1260, 2835, 2850, 600},  {},                           {},   {},                             {128, 128, 128}, {192, 192, 192}},
        {{Picture1, 0}, "Picture1",   {}, {1470, 2880, 480, 460},   {},                           {},   "icons",                        {},              {192, 192, 192}},
        {{Picture1, 1}, "Picture1",   {}, {2100, 2880, 480, 460},   {},                           {},   {},                             {},              {192, 192, 192}},
        {{Picture1, 2}, "Picture1",   {}, {2730, 2880, 480, 460},   {},                           {},   {},                             {},              {192, 192, 192}},
        {{Picture1, 3}, "Picture1",   {}, {3360, 2880, 480, 460},   {},                           {},   {},                             {},              {192, 192, 192}},
        {HScroll1,      "HScroll1",   {}, {1575, 3570, 2220, 240},  {},                           {},   "move  pictures"},
        {Picture2,      "Picture2",   {}, {105, 3675, 480, 460},    {},                           {},   {},                             {},              {192, 192, 192}, Hidden},
        {Text1,         "Text1",      {}, {630, 3885, 1695, 330},   kTitleDesign,                 {},   "title of app to be dis[played"},
        {Text2,         "Text2",      {}, {2835, 3885, 1695, 330},  kParametersDesign,            {},   "additional par\rameters"},
        {CmdRun,        "CmdRun",     {}, {4305, 2835, 1095, 390},  "ADD",                        {},   "add"},
        {Command3D1,    "Command3D1", {}, {4305, 3255, 1065, 330},  "Cancel",                     {},   "cancel"},
        {Panel3D1,      "Panel3D1",   {}, {210, 4305, 5265, 330},   "Move your Mouse for Help !!"},
    });
    // clang-format on
    File1->setIncludeExecutables(true);
    File1->setPattern(kProgramFilePattern);
    File1->setPath(Dir1->Path());
    Shape1->setBackStyle(1);
    // The scroll value is the number of the icon in the last of the four previews, so its lowest
    // value is 4, which stands for icons 1 to 4.
    HScroll1->setMin(4);
    HScroll1->setValue(4);
    HScroll1->setSmallChange(1);
    HScroll1->setLargeChange(1);
    namePreviews();
    // Esc closes the dialog as Cancel does.
    setCancelButton(Command3D1);

    // The handlers are attached after the starting values are set, so none of them runs while the
    // controls are only half set up.
    Drive1->onChange = [this] { Drive1_Change(); };
    Dir1->onChange = [this] { Dir1_Change(); };
    File1->onClick = [this] { File1_Click(); };
    for (auto [index, p] : Picture1)
        p->onClick = [this, index] { Picture1_Click(index); };
    HScroll1->onChange = [this] { HScroll1_Change(); };
    Text1->onGotFocus = [this] { Text1_GotFocus(); };
    Text1->onKeyPress = [this](int& keyAscii) { Text1_KeyPress(keyAscii); };
    Text1->onChange = [this] { Text1_Change(); };
    Text2->onGotFocus = [this] { Text2_GotFocus(); };
    CmdRun->onClick = [this] { CmdRun_Click(); };
    Command3D1->onClick = [this] { Command3D1_Click(); };

    const struct
    {
        Control* control;
        const char* text;
    } help[] = {
        {CmdRun, " Add the Icon and Program File to the Bar..."},
        {Command3D1, " Cancels all actions and closes the Form..."},
        {Dir1, " Select a Path to your Program File..."},
        {File1, "Select a Program File..."},
        {Picture1(0), " Click a Picture to select it for your Icon Bar..."},
        {Picture1(1), " Click a Picture to select it for your Icon Bar..."},
        {Picture1(2), " Click a Picture to select it for your Icon Bar..."},
        {Picture1(3), " Click a Picture to select it for your Icon Bar..."},
        {Image1, " Selected Icon will be used in the Icon Bar..."},
        {Text1, " Enter the Title of the Program "},
        {Text2, " Enter any startup Parameter for the selected Program..."},
        {Panel3D1, " Help Panel ???"},
    };
    for (const auto& h : help)
        showHelp(h.control, QString::fromLatin1(h.text));

    // The tab order; the title box comes first and so has the focus when the dialog shows.
    Control* const order[] = {Text1,       Text2,       File1,    CmdRun,      Command3D1,
                              Drive1,      Dir1,        HScroll1, Picture1(0), Picture1(1),
                              Picture1(2), Picture1(3), Label1,   Panel3D1,    Picture2};
    int tab = 0;
    for (Control* c : order)
        c->setTabIndex(tab++);
}

void Form4::showHelp(Control* control, const QString& text)
{
    // The text is captured by value because the handler outlives this call. Mouse moves come in
    // quick succession, so the caption is set only when it differs.
    control->onMouseMove = [this, text](int, int, double, double) {
        if (Panel3D1->Caption() != text)
            Panel3D1->setCaption(text);
    };
}

void Form4::Form_Unload(int&)
{
    m_app.shared.ProgramSlot = 0;
}

void Form4::Drive1_Change()
{
    Dir1->setPath(Drive1->Drive());
}

void Form4::resetFilePattern()
{
    // Setting the pattern reads the folder again; a large one is read only when it must be.
    if (File1->Pattern() != kProgramFilePattern)
        File1->setPattern(kProgramFilePattern);
}

void Form4::Dir1_Change()
{
    resetFilePattern();
    // A folder that cannot be listed leaves the file list as it was.
    File1->setPath(Dir1->Path());
    // Filling in for editing happens before the dialog shows, which then starts in the title.
    if (isVisible())
        File1->SetFocus();
}

void Form4::File1_Click()
{
    resetFilePattern();
    clearPreviews();
    if (File1->FileName().isEmpty())
        return;
    m_app.shared.SelectedProgramFile = QDir(File1->Path()).filePath(File1->FileName());
    layOutPreviews();
}

void Form4::layOutPreviews()
{
    const int n = m_app.platform.iconCount(m_app.shared.SelectedProgramFile);
    // The scroll bar's own Change would draw into the previews while it is set up.
    m_layingOut = true;
    // With 10 icons the bar runs from 4 to 10, and at 10 the previews show icons 7 to 10. With
    // four or fewer the bar is disabled and its value is not reset; previewIconNumber ignores it
    // then.
    if (n > 4) {
        HScroll1->setEnabled(true);
        HScroll1->setMax(n);
        HScroll1->setValue(4);
    } else {
        HScroll1->setEnabled(false);
    }
    m_layingOut = false;
    clearPreviews();
    ShowFileIcons(n > 4 ? 4 : n, -1);
    // HScroll1_Change compares against this to tell a single step from a jump, so it has to match
    // the icons just drawn.
    PreviewScrollValue = 4;
    namePreviews();
}

int Form4::previewIconNumber(int index) const
{
    // With the bar enabled at 7, previews 0 to 3 stand for icons 4 to 7. Disabled, its value may
    // belong to an earlier file, so the previews count from 1.
    return HScroll1->Enabled() ? HScroll1->Value() - 3 + index : index + 1;
}

void Form4::namePreviews()
{
    for (int i = 0; i < 4; ++i)
        Picture1(i)->setDescription(QStringLiteral("Icon %1").arg(previewIconNumber(i)));
}

void Form4::clearPreviews()
{
    for (int i = 0; i < 4; ++i)
        Picture1(i)->clearPicture();
}

// iconIndex counts from 0, unlike icon numbers. When no icon comes back the preview keeps what it
// shows, which is why callers clear it first.
void Form4::drawPreview(int index, int iconIndex)
{
    if (iconIndex < 0)
        return;
    const QImage icon = m_app.platform.extractIcon(m_app.shared.SelectedProgramFile, iconIndex);
    if (!icon.isNull())
        Picture1(index)->drawImage(0, 0, icon);
}

void Form4::ShowFileIcons(int count, int which)
{
    if (which == -1) {
        for (int i = 0; i < count && i < 4; ++i)
            drawPreview(i, i);
        return;
    }
    // Icon number 0 means none is chosen; Image1 then stays as it is.
    if (which < 1)
        return;
    const QImage icon = m_app.platform.extractIcon(m_app.shared.SelectedProgramFile, which - 1);
    if (icon.isNull()) {
        // A bare grey picture would hide the prompt below it and show nothing of its own.
        Image1->setPicture(QImage());
        return;
    }
    // The hidden Picture2 is a scratch surface: the icon is drawn on its grey ground, the result
    // goes to Image1, and the surface is emptied for the next icon.
    Picture2->drawImage(0, 0, icon);
    Image1->setPicture(Picture2->Image());
    Picture2->clearPicture();
}

void Form4::HScroll1_Change()
{
    if (m_layingOut)
        return;
    const int v = HScroll1->Value();
    const int p = PreviewScrollValue;
    // One step on, as from 4 to 5: three pictures move one place to the left and only icon 5,
    // index v - 1 = 4, is read from the file. Going upwards from 0 copies each picture before it
    // is overwritten.
    if (v == p + 1) {
        for (int i = 0; i < 3; ++i)
            Picture1(i)->setPicture(Picture1(i + 1)->Image());
        Picture1(3)->clearPicture();
        drawPreview(3, v - 1);
    } else if (v == p - 1) {
        // One step back copies from the far end for the same reason. From 5 to 4 the first preview
        // gets index v - 4 = 0, which is icon 1.
        for (int i = 3; i > 0; --i)
            Picture1(i)->setPicture(Picture1(i - 1)->Image());
        Picture1(0)->clearPicture();
        drawPreview(0, v - 4);
    } else {
        // A jump reads all four again: at 7 the indexes are 3 to 6, so icons 4 to 7.
        clearPreviews();
        for (int i = 0; i < 4; ++i)
            drawPreview(i, v - 4 + i);
    }
    PreviewScrollValue = v;
    namePreviews();
}

void Form4::Picture1_Click(int index)
{
    // The number depends on the scroll position: the third preview at scroll value 7 gives 7 - 3 +
    // 2 = 6.
    ChosenIconNumber = previewIconNumber(index);
    Image1->setPicture(Picture1(index)->Image());
}

void Form4::Text1_GotFocus()
{
    SelectAllText(*Text1);
}

void Form4::Text2_GotFocus()
{
    SelectAllText(*Text2);
}

void Form4::Text1_KeyPress(int& keyAscii)
{
    // Enter acts as ADD; the key is zeroed so that it is not also taken as a typed character.
    if (keyAscii == 13) {
        keyAscii = 0;
        CmdRun_Click();
        return;
    }
    // The one-character form of toUpper keeps one key one character: 97 becomes 65. Control codes
    // such as Backspace (8) have no capital and pass unchanged.
    if (keyAscii > 0)
        keyAscii = static_cast<int>(QChar::toUpper(static_cast<char32_t>(keyAscii)));
}

void Form4::Text1_Change()
{
    const QString text = Text1->Text();
    // The text that setText puts back below is within the limit, so a change it raises ends here
    // without a second message.
    if (text.size() <= kMaxTitleLength)
        return;
    m_app.platform.messageBox(this, kTitleTooLarge, kAppTitle, MessageIcon::None,
                              MessageButtons::Ok);
    // A character made of two halves is not cut in two.
    const bool split = text.at(kMaxTitleLength - 1).isHighSurrogate();
    Text1->setText(text.left(split ? kMaxTitleLength - 1 : kMaxTitleLength));
}

QString Form4::keptText(const TextBox* box, const std::optional<QString>& filled) const
{
    const QString text = box->Text();
    // The box was filled with the displayRawBytes form, so the comparison uses that form too,
    // while the entry's own text goes back.
    if (filled && text == displayRawBytes(*filled))
        return *filled;
    return text;
}

void Form4::CmdRun_Click()
{
    ProgramEntryFields fields;
    // The parameters go into the entry only: the chosen program stays the program file, so
    // that a second ADD does not append them again.
    fields.programPath = m_app.shared.SelectedProgramFile;
    const QString title = keptText(Text1, m_filledTitle);
    fields.title = title == kTitleDesign ? QString() : withoutTrailingBlanks(title);
    // Parameters filled in from the entry and left alone stay, whatever they read.
    const bool keptParameters =
        m_filledParameters && Text2->Text() == displayRawBytes(*m_filledParameters);
    const QString parameters = keptText(Text2, m_filledParameters);
    // Left unset, the command is the path alone; a box the user emptied gives an empty value,
    // which writes the path and one blank.
    if (keptParameters || parameters != kParametersDesign)
        fields.parameters = withoutTrailingBlanks(parameters);
    fields.iconNumber = ChosenIconNumber;
    const int slot = m_app.shared.ProgramSlot;
    // A failed write leaves the dialog open with its fields as they were. A slot outside 1 to 21
    // skips the write, and the form still closes.
    if (slot >= 1 && slot <= 21 &&
        !writeProgramEntry(m_app.settings, m_app.platform, this, slot, fields))
        return;
    unload();
    m_app.shared.ProgramSlot = 0;
    reloadProgramButtons(m_app);
}

void Form4::Command3D1_Click()
{
    unload();
    m_app.shared.ProgramSlot = 0;
}

void Form4::fillInForEditing()
{
    QString s = m_app.settings.ReadSetting(kProgramIconsSection,
                                           programKey(m_app.shared.ProgramSlot), QString());
    if (!s.endsWith(QLatin1Char('|')))
        s += QLatin1Char('|');
    const ProgramEntry entry = parseProgramEntry(s);
    // Without parameters Text2 keeps its starting text, which CmdRun_Click reads as none.
    if (entry.hasParameters) {
        m_filledParameters = entry.parameters;
        Text2->setText(displayRawBytes(entry.parameters));
    }
    if (const auto folder = folderOf(entry.programPath)) {
        // The drive list follows a folder that exists; one that does not changes nothing.
        if (QFileInfo(*folder).isDir())
            Drive1->setDrive(*folder);
        Dir1->setPath(*folder);
    }
    if (entry.hasTitle) {
        m_filledTitle = entry.title;
        Text1->setText(displayRawBytes(entry.title));
    }
    // A name with wildcards would set the file list's pattern instead of picking a file.
    const bool wildcards = entry.programPath.contains(QLatin1Char('*')) ||
                           entry.programPath.contains(QLatin1Char('?'));
    if (!entry.programPath.isEmpty() && !wildcards)
        File1->setFileName(entry.programPath);
    // Set after the lists, so the entry's own path stands even if their handlers stored another
    // one.
    m_app.shared.SelectedProgramFile = entry.programPath;
    layOutPreviews();
    // A field that is no whole number counts as 0, none chosen. layOutPreviews starts at icon 1,
    // so a chosen icon 9 shows in Image1 and not among the previews.
    ChosenIconNumber = entry.iconNumber().value_or(0);
    ShowFileIcons(0, ChosenIconNumber);
}

void openProgramSetup(App& app, bool forEditing)
{
    Form4* form = app.forms.load<Form4>(app);
    PlaceForm(app, *form);
    if (forEditing)
        form->fillInForEditing();
    form->showModal();
}

} // namespace kestrel
