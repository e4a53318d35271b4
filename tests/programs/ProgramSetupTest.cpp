/*
 * Drives the program setup dialog, Form4, the way a user does and checks what it leaves behind. A
 * test builds program files with icons in a temporary folder, opens the dialog for a slot, picks a
 * file and an icon, types into the boxes and ends with ADD, Cancel or closing. The outcome is read
 * from the settings file, the shared state and the bar's button. An entry has the form
 * command|icon number|title|, and the tests follow it in both directions, from the dialog to the
 * file and back again. The slot has to be set before the form is loaded, and it returns to 0 when
 * the form goes.
 */
#include "BarFixture.h"
#include "foundation/FailDevice.h"
#include "foundation/Placement.h"
#include "platform/RawBytes.h"
#include "platform/forms/Controls.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/ScrollBars.h"
#include "platform/forms/ThreeD.h"
#include "platform/icons/FileBuilders.h"
#include "platform/linux/icons/FileIcons.h"
#include "programs/ProgramEntry.h"
#include "programs/ProgramIcons.h"
#include "programs/getexe.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// Icon n of a test program: a colour of its own.
QColor iconColour(int n)
{
    // The hues for 1 to 9 run from 37 to 333, so they are all different, and none is grey. The way
    // through rgb() matters: QColor compares the colour model too, so an HSV colour would never
    // equal one read from an image.
    return QColor(QColor::fromHsv((n * 37) % 360, 255, 230).rgb());
}

QByteArray pngIcon(const QColor& colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds real program files and access to the raw settings to the bar fixture. The folder and all
// files in it disappear with the fixture at the end of each test.
class ProgramSetupTest : public test::BarFixture
{
protected:
    QTemporaryDir folder;
    QString root;

    void SetUp() override
    {
        BarFixture::SetUp();
        place();
        // The tests compare paths as text, so symbolic links in the path of the temporary folder
        // are resolved once, here.
        root = QFileInfo(folder.path()).canonicalFilePath();
    }

    // A Windows program file with icons 1 to count, each of its own colour, read by the real
    // icon loader into the fake platform.
    QString makeProgram(const QString& relative, int count)
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        icons::test::PeSpec spec;
        // Group n holds just image n, so icon number n of the file has the colour iconColour(n).
        for (int n = 1; n <= count; ++n) {
            spec.icons.append(pngIcon(iconColour(n)));
            spec.groups.append(QList<quint16>{quint16(n)});
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(icons::test::buildPe(spec).bytes);
        file.close();
        // A name without an ending, such as "ed", has only this flag to mark it as a program.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        // Confirms that the built file can be read before a test relies on it; otherwise a bad
        // file would look like a fault of the dialog.
        EXPECT_EQ(icons::countIcons(path), count);
        auto& images = platform.icons[path];
        // The loader counts icons from 0 while entries and previews count from 1, so icon number 1
        // is the first image in the list.
        for (int i = 0; i < icons::countIcons(path); ++i)
            images.push_back(icons::loadIcon(path, i));
        return path;
    }

    // Loads the dialog for a slot and shows it without blocking, so that the test can go on
    // working with it. Filling in comes before showing, so the window first appears with its final
    // content. The returned pointer can still be asked isUnloaded() after the form has closed, but
    // it is dead once the DeferredDelete events have been sent.
    Form4* open(int slot, bool forEditing)
    {
        shared.ProgramSlot = slot;
        Form4* form = app.forms.load<Form4>(app);
        PlaceForm(app, *form);
        if (forEditing)
            form->fillInForEditing();
        form->showModeless();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }

    // Chooses the program file in the lists as a user does: its folder, then the file.
    static void choose(Form4* form, const QString& path)
    {
        // Setting the folder also refills the file list, so this has to come before the search by
        // name.
        ASSERT_TRUE(form->Dir1->setPath(QFileInfo(path).path()));
        const QString name = QFileInfo(path).fileName();
        for (int i = 0; i < form->File1->ListCount(); ++i) {
            if (form->File1->List(i) == name) {
                QListWidgetItem* item = form->File1->item(i);
                // Item rectangles are given in coordinates of the viewport, which is also the
                // widget that receives the mouse, so the click goes there and not to the list
                // itself.
                QTest::mouseClick(form->File1->viewport(), Qt::LeftButton, {},
                                  form->File1->visualItemRect(item).center());
                ASSERT_EQ(form->File1->FileName(), name);
                return;
            }
        }
        // Failing here ends only this helper; the calling test runs on with no file chosen.
        FAIL() << "not listed: " << path.toStdString();
    }

    static QColor previewColour(Form4* form, int i)
    {
        // The test icons have one colour throughout, so a single pixel away from the edge is
        // enough to tell them apart.
        return form->Picture1(i)->Image().pixelColor(8, 8);
    }
    // The icon numbers the four previews show; 0 for an empty one.
    static QList<int> previews(Form4* form)
    {
        QList<int> shown;
        for (int i = 0; i < 4; ++i) {
            const QColor c = previewColour(form, i);
            int n = 0;
            // Stops at the first match. Icons above 9 are not recognised, so test programs shown
            // in the previews may have nine at most.
            for (int k = 1; k <= 9 && !n; ++k)
                n = c == iconColour(k) ? k : 0;
            // A colour that is neither a known icon nor the grey of an empty preview is a failure,
            // and is not passed off as 0.
            EXPECT_TRUE(n || c == QColor(192, 192, 192)) << "preview " << i;
            shown << n;
        }
        return shown;
    }

    static void clickScrollArrow(forms::HScrollBar* bar, QStyle::SubControl arrow)
    {
        // The style decides where the arrows are, so it is asked for the rectangle. Qt keeps the
        // scroll bar's own initStyleOption() protected, which is why the option is filled in by
        // hand from the bar's present state.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
    }

    QString entry(int slot) const
    {
        // A missing key gives a null string, and that equals an empty one in a comparison, so this
        // cannot tell a missing entry from an empty one.
        return app.settings.ReadSetting(kProgramIconsSection, programKey(slot), QString());
    }
    void writeEntries(const QByteArray& lines)
    {
        // Truncates the file, so only the lines given here remain under the section heading.
        QFile f(app.settings.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Program Icons]\n" + lines);
    }
    // The raw bytes show changes that reading a single key would hide, such as a rewritten
    // neighbour or another encoding. A file that cannot be opened reads as empty.
    QByteArray settingsBytes() const
    {
        QFile f(app.settings.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ProgramSetupTest, ADialogOfItsDesignWithTheTitleBoxFirst)
{
    Form4* form = open(4, false);
    EXPECT_EQ(form->Caption(), "Setup your Programs");
    EXPECT_EQ(form->tag(), "getexe form");
    EXPECT_FALSE(form->hasControlBox());
    EXPECT_EQ(form->Text1->Text(), "Title");
    EXPECT_EQ(form->Text2->Text(), "Parameters");
    EXPECT_EQ(form->CmdRun->Caption(), "ADD");
    EXPECT_EQ(form->Command3D1->Caption(), "Cancel");
    EXPECT_EQ(form->Label1->Caption(), "Select a Picture");
    EXPECT_EQ(form->Panel3D1->Caption(), "Move your Mouse for Help !!");
    // The value of the scroll bar is the number of the icon in the last of the four previews. It
    // therefore starts at 4, which shows icons 1 to 4.
    EXPECT_EQ(form->HScroll1->Min(), 4);
    EXPECT_EQ(form->HScroll1->Value(), 4);
    EXPECT_TRUE(form->HScroll1->Enabled());
    EXPECT_FALSE(form->Picture2->Visible());
    EXPECT_GE(form->ScaleHeight(), form->Panel3D1->Top() + form->Panel3D1->Height())
        << "the help line lies inside the window";
    // The tolerance of 1 takes up the rounding when the free space beside the form does not divide
    // evenly.
    EXPECT_NEAR(form->Left(), (640 * 15 - form->Width()) / 2, 1) << "centred";

    EXPECT_TRUE(form->Text1->hasFocus());
    EXPECT_EQ(form->Text1->SelText(), "Title") << "the whole text is selected on focus";
    const char* const order[] = {"Text1",       "Text2",       "File1",       "CmdRun",
                                 "Command3D1",  "Drive1",      "Dir1",        "HScroll1",
                                 "Picture1(0)", "Picture1(1)", "Picture1(2)", "Picture1(3)",
                                 "Label1",      "Panel3D1",    "Picture2"};
    // The position in the array is the expected tab index, so a control added to the form has to
    // be put in at its place in the order.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(form->control(QString::fromLatin1(order[i]))->TabIndex(), i) << order[i];
    QTest::keyClick(form->Text1, Qt::Key_Tab);
    EXPECT_TRUE(form->Text2->hasFocus());
    EXPECT_EQ(form->Text2->SelText(), "Parameters");
}

TEST_F(ProgramSetupTest, TheFileListShowsTheProgramFilesOfTheFolder)
{
    makeProgram("tools/run", 1);
    // None of these files is given the executable flag. The three programs are listed for their
    // endings, in any mix of capitals, while "run" has no ending but carries the flag.
    for (const char* name : {"SETUP.EXE", "tool.Com", "go.bat", "readme.txt"}) {
        QFile f(root + "/tools/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(root + "/tools/sub");
    Form4* form = open(1, false);
    ASSERT_TRUE(form->Dir1->setPath(root + "/tools"));
    EXPECT_EQ(form->File1->Path(), root + "/tools") << "the file list follows the folder";
    EXPECT_TRUE(form->File1->hasFocus()) << "and takes the focus";
    QStringList listed;
    for (int i = 0; i < form->File1->ListCount(); ++i)
        listed << form->File1->List(i);
    // The order ignores case, as SETUP.EXE stands between run and tool.Com. The subfolder does not
    // appear among the files.
    EXPECT_EQ(listed, (QStringList{"go.bat", "run", "SETUP.EXE", "tool.Com"}));
}

TEST_F(ProgramSetupTest, NineIconsScrollThroughTheFourPreviews)
{
    const QString program = makeProgram("nine.exe", 9);
    Form4* form = open(1, false);
    choose(form, program);
    EXPECT_EQ(shared.SelectedProgramFile, program);
    EXPECT_TRUE(form->HScroll1->Enabled());
    // The maximum is the number of icons, so at the far end the last preview shows the last icon.
    EXPECT_EQ(form->HScroll1->Max(), 9);
    EXPECT_EQ(form->HScroll1->Value(), 4);
    EXPECT_EQ(previews(form), (QList<int>{1, 2, 3, 4}));

    clickScrollArrow(form->HScroll1, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(form->HScroll1->Value(), 5);
    EXPECT_EQ(previews(form), (QList<int>{2, 3, 4, 5}));
    // The number chosen is the scroll value minus 3 plus the index of the preview: 5 - 3 + 0 = 2.
    QTest::mouseClick(form->Picture1(0), Qt::LeftButton);
    EXPECT_EQ(form->ChosenIconNumber, 2);
    EXPECT_EQ(form->Image1->Picture().pixelColor(8, 8), iconColour(2))
        << "the chosen icon shows enlarged";

    form->HScroll1->setValue(9); // the scroll box dragged to the end
    EXPECT_EQ(previews(form), (QList<int>{6, 7, 8, 9}));
    clickScrollArrow(form->HScroll1, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(previews(form), (QList<int>{5, 6, 7, 8}));
    // The scroll value is 8 after the step back, so the last preview gives 8 - 3 + 3 = 8.
    QTest::mouseClick(form->Picture1(3), Qt::LeftButton);
    EXPECT_EQ(form->ChosenIconNumber, 8);
}

// A screen reader names each preview after the icon it shows, the number a click chooses.
TEST_F(ProgramSetupTest, ThePreviewsAreNamedAfterTheIconsTheyShow)
{
    const auto names = [](Form4* form) {
        QStringList n;
        for (int i = 0; i < 4; ++i)
            n << QAccessible::queryAccessibleInterface(form->Picture1(i))->text(QAccessible::Name);
        return n;
    };
    const QString nine = makeProgram("nine.exe", 9);
    const QString three = makeProgram("three.exe", 3);
    Form4* form = open(1, false);
    // The names are there before a file is chosen, numbered for the starting position of the
    // scroll bar.
    EXPECT_EQ(names(form), (QStringList{"Icon 1", "Icon 2", "Icon 3", "Icon 4"}));
    choose(form, nine);
    clickScrollArrow(form->HScroll1, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(names(form), (QStringList{"Icon 2", "Icon 3", "Icon 4", "Icon 5"}));
    form->HScroll1->setValue(9);
    EXPECT_EQ(names(form), (QStringList{"Icon 6", "Icon 7", "Icon 8", "Icon 9"}));
    choose(form, three);
    // The fourth preview is empty for a file of three icons but is still named, in line with the
    // number a click on it chooses.
    EXPECT_EQ(names(form), (QStringList{"Icon 1", "Icon 2", "Icon 3", "Icon 4"}));
}

TEST_F(ProgramSetupTest, AFileOfThreeIconsNeedsNoScrolling)
{
    const QString nine = makeProgram("nine.exe", 9);
    const QString three = makeProgram("three.exe", 3);
    Form4* form = open(1, false);
    choose(form, nine);
    // Moves away from the starting position first, so that the return to 4 below is the work of
    // choosing the second file.
    form->HScroll1->setValue(7);
    choose(form, three);
    EXPECT_FALSE(form->HScroll1->Enabled());
    EXPECT_EQ(previews(form), (QList<int>{1, 2, 3, 0}))
        << "the previews of the earlier file are gone";
    EXPECT_EQ(form->PreviewScrollValue, 4);
    QTest::mouseClick(form->Picture1(3), Qt::LeftButton);
    EXPECT_EQ(form->ChosenIconNumber, 4) << "an empty preview chooses a number all the same";
}

TEST_F(ProgramSetupTest, AddWritesTheEntryAndTheButtonShowsItsIconAtOnce)
{
    const QString program = makeProgram("ed", 3);
    Form4* form = open(3, false);
    choose(form, program);
    QTest::mouseClick(form->Picture1(1), Qt::LeftButton);
    // Choosing a file leaves the focus in the file list. Focusing the box selects its text
    // "Title", which the typed letters then replace.
    form->Text1->SetFocus();
    QTest::keyClicks(form->Text1, "editor");
    EXPECT_EQ(form->Text1->Text(), "EDITOR") << "typed letters become capitals";
    form->Text2->setText("/doc/a.txt");
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);

    EXPECT_TRUE(form->isUnloaded());
    EXPECT_EQ(shared.ProgramSlot, 0);
    EXPECT_EQ(entry(3), program + " /doc/a.txt|2|EDITOR|");
    // The line is checked in the raw file as well, with a line break on each side, so nothing may
    // stand before the key or after the last bar.
    EXPECT_TRUE(
        settingsBytes().contains("\nIcon_3=" + program.toUtf8() + " /doc/a.txt|2|EDITOR|\n"))
        << settingsBytes().toStdString();
    EXPECT_EQ(shared.ProgramCommand[3], program + " /doc/a.txt");
    EXPECT_EQ(shared.ProgramTitle[3], "EDITOR");
    EXPECT_EQ(bar->Command3D1(23)->Picture().pixelColor(8, 8), iconColour(2));
    EXPECT_EQ(shared.SelectedProgramFile, program) << "the chosen program stays the file";
}

TEST_F(ProgramSetupTest, EnterInTheTitleBoxAdds)
{
    const QString program = makeProgram("ed", 1);
    Form4* form = open(2, false);
    choose(form, program);
    form->Text1->SetFocus();
    QTest::keyClicks(form->Text1, "ed");
    QTest::keyClick(form->Text1, Qt::Key_Return);
    EXPECT_TRUE(form->isUnloaded());
    // The parameters box was not touched, so its text "Parameters" is not written, and no blank
    // follows the path.
    EXPECT_EQ(entry(2), program + "|0|ED|") << "no icon chosen: 0";
}

// A box entered with the mouse is as one entered with Tab: its whole text is selected, and what
// is typed replaces it; a second click places the caret.
TEST_F(ProgramSetupTest, ABoxClickedIntoHasItsTextReplacedByWhatIsTyped)
{
    const QString program = makeProgram("ed", 1);
    Form4* form = open(4, false);
    choose(form, program);
    // The selection by click happens only on entering a box, so the focus has to be somewhere else
    // at the start.
    ASSERT_TRUE(form->File1->hasFocus());
    const QPoint middle(form->Text1->width() / 2, form->Text1->height() / 2);
    QTest::mouseClick(form->Text1, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(form->Text1->hasFocus());
    EXPECT_EQ(form->Text1->SelText(), "Title");
    QTest::keyClicks(form->Text1, "notes");
    QTest::mouseClick(form->Text2, Qt::LeftButton, {}, middle);
    EXPECT_EQ(form->Text2->SelText(), "Parameters");
    QTest::keyClicks(form->Text2, "notes.txt");
    EXPECT_EQ(form->Text1->Text(), "NOTES");
    EXPECT_EQ(form->Text2->Text(), "notes.txt");

    // The box has the focus now: a click puts the caret where it lands.
    QTest::mouseClick(form->Text2, Qt::LeftButton, {}, QPoint(1, middle.y()));
    EXPECT_EQ(form->Text2->SelLength(), 0);
    // The click at x = 1 lands before the first letter, so the text typed next goes in front.
    EXPECT_EQ(form->Text2->SelStart(), 0);
    QTest::keyClicks(form->Text2, "-r ");
    EXPECT_EQ(form->Text2->Text(), "-r notes.txt");
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    EXPECT_EQ(entry(4), program + " -r notes.txt|0|NOTES|");
}

// Pressing into the box and dragging selects from where the press was, as in any text box.
TEST_F(ProgramSetupTest, ADragIntoABoxSelectsWhatItCrosses)
{
    Form4* form = open(4, false);
    forms::TextBox* box = form->Text2;
    box->setText("abcdefghij");
    // Puts the focus in the other box, so that the press below is the one that enters this box.
    form->Text1->SetFocus();
    const int y = box->height() / 2;
    const QPointF from(box->width() / 2, y), to(box->width() - 2, y);
    QTest::mousePress(box, Qt::LeftButton, {}, from.toPoint());
    // The move is built by hand with the left button held down in it, because that is what makes
    // it a drag.
    QMouseEvent drag(QEvent::MouseMove, to, box->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &drag);
    QTest::mouseRelease(box, Qt::LeftButton, {}, to.toPoint());
    const QString selected = box->SelText();
    // Which letters are crossed depends on the font, so only the shape of the result is checked: a
    // real part of the text that reaches its end. All ten letters would mean that entering the box
    // had selected everything in spite of the drag.
    EXPECT_TRUE(!selected.isEmpty() && selected.size() < 10 &&
                QString("abcdefghij").endsWith(selected))
        << "from the press to the end: " << selected.toStdString();
}

// One run of the dialog. A null pointer and an empty string are different cases here: the first
// leaves the box alone, the second empties it.
struct AddCase
{
    const char* name;
    const char* title;      // nullptr: left as it is
    const char* parameters; // nullptr: left as it is
    const char* entryTail;  // the entry after the program path
};

TEST_F(ProgramSetupTest, TheTitleAndTheParametersBoxes)
{
    // An untouched parameters box writes nothing after the path, while an emptied one leaves a
    // single blank. That blank is how the entry remembers the difference. In the third case "ED  "
    // and "-R  " lose their trailing blanks and give " -R|0|ED|"; a title of blanks alone ends up
    // empty.
    const AddCase cases[] = {
        {"both untouched", nullptr, nullptr, "|0||"},
        {"parameters emptied", nullptr, "", " |0||"},
        {"trailing blanks dropped", "ED  ", "-R  ", " -R|0|ED|"},
        {"a title of blanks", "   ", nullptr, "|0||"},
    };
    const QString program = makeProgram("ed", 1);
    for (const AddCase& c : cases) {
        Form4* form = open(5, false);
        choose(form, program);
        if (c.title)
            form->Text1->setText(c.title);
        if (c.parameters)
            form->Text2->setText(c.parameters);
        QTest::mouseClick(form->CmdRun, Qt::LeftButton);
        EXPECT_EQ(entry(5), program + c.entryTail) << c.name;
        // A deferred delete waits for control to return to the event loop, which does not happen
        // inside a test body. Sending it by hand removes the closed form before the next pass
        // opens another one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProgramSetupTest, APathWithABlankIsWrittenBetweenQuotes)
{
    const QString program = makeProgram("My Tools/ed", 2);
    Form4* form = open(6, false);
    choose(form, program);
    QTest::mouseClick(form->Picture1(1), Qt::LeftButton);
    form->Text2->setText("-R");
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    // Only the path stands inside the quotes; the parameters follow after a blank. Without the
    // quotes, the blank in "My Tools" would read as the end of the path.
    EXPECT_EQ(entry(6), "\"" + program + "\" -R|2||");
    EXPECT_EQ(shared.ProgramCommand[6], "\"" + program + "\" -R");
    EXPECT_EQ(bar->Command3D1(26)->Picture().pixelColor(8, 8), iconColour(2))
        << "the loader finds the icon of the quoted path";
}

// The chosen program lives in the shared state and outlasts the form, while the parameters belong
// to one opening. The second and third runs choose no file, to show which of the two carries over.
TEST_F(ProgramSetupTest, ASecondAddInTheSameRunDoesNotRepeatTheParameters)
{
    const QString program = makeProgram("ed", 1);
    Form4* form = open(1, false);
    choose(form, program);
    form->Text2->setText("-a");
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    EXPECT_EQ(entry(1), program + " -a|0||");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a file chosen, ADD takes the program chosen last; its parameters were the
    // first button's.
    form = open(2, false);
    EXPECT_EQ(form->ChosenIconNumber, 0) << "every opening starts without an icon";
    form->Text2->setText("-b");
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    EXPECT_EQ(entry(2), program + " -b|0||");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    form = open(3, false);
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    // The parameters box is left alone this time, so neither "-a" nor "-b" may turn up.
    EXPECT_EQ(entry(3), program + "|0||");
}

TEST_F(ProgramSetupTest, ATitleLongerThanThirtyCharactersIsCut)
{
    Form4* form = open(1, false);
    form->Text1->SetFocus();
    QTest::keyClicks(form->Text1, QString(30, QLatin1Char('a')));
    EXPECT_TRUE(platform.messages.empty());
    // Another letter than the first thirty, so that the final text shows it was the new character
    // that was dropped and not the oldest one.
    QTest::keyClicks(form->Text1, "b");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Title to Large");
    EXPECT_EQ(platform.messages[0].title, "Kestrel");
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(form->Text1->Text(), QString(30, QLatin1Char('A')));
}

TEST_F(ProgramSetupTest, ATitleOrParametersWithABarAreRefusedAndTheDialogStays)
{
    const QString program = makeProgram("ed", 1);
    writeEntries("Icon_4=/old|0|OLD|\n");
    const QByteArray before = settingsBytes();
    // The bar separates the fields of an entry, so one inside a title or the parameters would
    // shift everything after it. Each box is tried by itself, with the other left as the form
    // opened it.
    for (const bool inTitle : {true, false}) {
        Form4* form = open(4, false);
        choose(form, program);
        (inTitle ? form->Text1 : form->Text2)->setText("a|b");
        // Cleared just before ADD, so that exactly one message has to come from this click.
        platform.messages.clear();
        QTest::mouseClick(form->CmdRun, Qt::LeftButton);
        ASSERT_EQ(platform.messages.size(), 1u) << inTitle;
        EXPECT_TRUE(platform.messages[0].text.contains("\"|\"")) << inTitle;
        EXPECT_FALSE(form->isUnloaded()) << "the user can mend the text";
        EXPECT_EQ(settingsBytes(), before) << "nothing written";
        EXPECT_EQ(shared.ProgramSlot, 4);
        (inTitle ? form->Text1 : form->Text2)->setText("ab");
        QTest::mouseClick(form->CmdRun, Qt::LeftButton);
        EXPECT_TRUE(form->isUnloaded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The successful ADD has changed the file. Writing the old entry back makes it equal to
        // "before" again for the second pass.
        writeEntries("Icon_4=/old|0|OLD|\n");
    }
}

TEST_F(ProgramSetupTest, AFailedWriteKeepsTheDialogWithWhatWasChosen)
{
    const QString program = makeProgram("ed", 1);
    Form4* form = open(4, false);
    choose(form, program);
    form->Text1->setText("ED");
    // A full disk: the new file takes no byte.
    app.settings.setWriteFilter([](QIODevice& file) -> std::unique_ptr<QIODevice> {
        return std::make_unique<test::FailDevice>(file, 0);
    });
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    EXPECT_FALSE(form->isUnloaded()) << "nothing is lost: ADD can be pressed again";
    EXPECT_FALSE(platform.messages.empty()) << "the user is told";
    EXPECT_EQ(form->Text1->Text(), "ED");
    EXPECT_EQ(shared.ProgramSlot, 4);
    // The entry was not there before, and a failed write may not leave a part of it behind.
    EXPECT_EQ(entry(4), QString());
    // An empty filter lets writing through again, so the second ADD succeeds with the choices the
    // form has kept.
    app.settings.setWriteFilter({});
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    EXPECT_TRUE(form->isUnloaded());
    EXPECT_EQ(entry(4), program + "|0|ED|");
}

TEST_F(ProgramSetupTest, TheHelpLineExplainsTheControlUnderTheMouse)
{
    Form4* form = open(1, false);
    // For the two lists the mouse is moved over the viewport, since that child widget receives the
    // mouse events. The texts are compared exactly, including their leading blanks. The help panel
    // has to stay the last case, because the check after the loop expects its text to be still
    // showing.
    const struct
    {
        QWidget* widget;
        const char* text;
    } cases[] = {
        {form->CmdRun, " Add the Icon and Program File to the Bar..."},
        {form->Command3D1, " Cancels all actions and closes the Form..."},
        {form->Dir1->viewport(), " Select a Path to your Program File..."},
        {form->File1->viewport(), "Select a Program File..."},
        {form->Picture1(2), " Click a Picture to select it for your Icon Bar..."},
        {form->Image1, " Selected Icon will be used in the Icon Bar..."},
        {form->Text1, " Enter the Title of the Program "},
        {form->Text2, " Enter any startup Parameter for the selected Program..."},
        {form->Panel3D1, " Help Panel ???"},
    };
    for (const auto& c : cases) {
        QTest::mouseMove(c.widget, QPoint(5, 5));
        EXPECT_EQ(form->Panel3D1->Caption(), c.text);
    }
    // The scroll bar has no help text of its own.
    QTest::mouseMove(form->HScroll1, QPoint(40, 5));
    EXPECT_EQ(form->Panel3D1->Caption(), " Help Panel ???") << "the last text stays";
}

TEST_F(ProgramSetupTest, CancelChangesNothing)
{
    const QString program = makeProgram("ed", 2);
    writeEntries("Icon_3=" + program.toUtf8() + " -R|2|ED|\n");
    // Loading first gives the button its picture and fills the shared arrays, so there is
    // something that Cancel could wrongly change.
    LoadProgramIcons(app, *bar);
    const QImage picture = bar->Command3D1(23)->Picture();
    const QByteArray before = settingsBytes();
    Form4* form = open(3, true);
    form->Text1->setText("OTHER");
    QTest::mouseClick(form->Picture1(0), Qt::LeftButton);
    QTest::mouseClick(form->Command3D1, Qt::LeftButton);
    EXPECT_TRUE(form->isUnloaded());
    EXPECT_EQ(shared.ProgramSlot, 0);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(shared.ProgramCommand[3], program + " -R");
    EXPECT_EQ(shared.ProgramTitle[3], "ED");
    EXPECT_EQ(bar->Command3D1(23)->Picture(), picture);

    // The file still holds the first entry, so the dialog opens with the same content as before.
    form = open(3, true);
    QTest::keyClick(form->Text1, Qt::Key_Escape);
    EXPECT_TRUE(form->isUnloaded()) << "Esc cancels too";
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(ProgramSetupTest, ClosedByTheWindowManagerItWritesNothingAndLeavesTheSlot)
{
    writeEntries("Icon_3=/opt/ed/ed|1|ED|\n");
    const QByteArray before = settingsBytes();
    Form4* form = open(3, true);
    // A changed title, so that a form which saved on closing would alter the file.
    form->Text1->setText("OTHER");
    form->close();
    EXPECT_TRUE(form->isUnloaded());
    EXPECT_EQ(shared.ProgramSlot, 0);
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(ProgramSetupTest, EditingFillsTheDialogInFromTheEntry)
{
    const QString program = makeProgram("bin/ed", 9);
    // A second program in the folder, so that finding "ed" selected means it was looked up by name
    // and is not merely the only file there.
    makeProgram("bin/other", 1);
    writeEntries("Icon_3=" + program.toUtf8() + " -R /doc/a.txt|6|ed|\n");
    Form4* form = open(3, true);
    EXPECT_EQ(form->Dir1->Path(), root + "/bin");
    EXPECT_EQ(form->File1->Path(), root + "/bin");
    EXPECT_EQ(form->File1->FileName(), "ed");
    EXPECT_EQ(form->Text1->Text(), "ED");
    EXPECT_EQ(form->Text2->Text(), "-R /doc/a.txt");
    EXPECT_EQ(shared.SelectedProgramFile, program);
    EXPECT_EQ(form->ChosenIconNumber, 6);
    EXPECT_EQ(form->Image1->Picture().pixelColor(8, 8), iconColour(6));
    EXPECT_EQ(form->HScroll1->Max(), 9);
    // Icon 6 is the chosen one but lies outside the previews; opening an entry does not scroll to
    // it.
    EXPECT_EQ(previews(form), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(form->Text1->hasFocus()) << "the title box has the focus, not the file list";
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    // ADD without a click on a preview keeps icon 6. Only the title differs from the entry read,
    // as it is now in capitals.
    EXPECT_EQ(entry(3), program + " -R /doc/a.txt|6|ED|");
}

TEST_F(ProgramSetupTest, AnEntryEditedAndAddedUnchangedIsWrittenBackAsItWas)
{
    // Each value holds something that is easily lost on the way through the boxes: the quotes, the
    // blank that stands for emptied parameters, parameters that happen to read like the box's
    // initial text "Parameters", or a program directly in the root folder.
    const char* const values[] = {
        "/opt/ed/ed -R|2|ED|", "\"/opt/my tools/ed\" -R|2|ED|", "/opt/ed/ed|2|ED|",
        "/opt/ed/ed |0||",     "/opt/ed/ed Parameters|1|P|",    "/ed -x|1|ROOT|",
    };
    for (const char* value : values) {
        writeEntries(QByteArray("Icon_3=") + value + "\n");
        Form4* form = open(3, true);
        QTest::mouseClick(form->CmdRun, Qt::LeftButton);
        EXPECT_EQ(entry(3), QString::fromUtf8(value));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProgramSetupTest, BytesThatAreNotUtf8AreShownAndWrittenBackAsTheyWere)
{
    // The bytes E9 and FF are not valid UTF-8 where they stand. Each is shown as the character
    // with the same code, so E9 becomes U+00E9, and has to return to the file as that one byte and
    // not as its two-byte UTF-8 form.
    writeEntries("Icon_3=/opt/caf\xE9/run -t \xFF|1|CAF\xE9|\n");
    const QByteArray before = settingsBytes();
    Form4* form = open(3, true);
    // The accented letter stays small although titles are put in capitals; changing it would
    // change the byte written back.
    EXPECT_EQ(form->Text1->Text(), QString::fromUtf8("CAF\xC3\xA9"));
    EXPECT_EQ(form->Text2->Text(), QString::fromUtf8("-t \xC3\xBF"));
    QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(ProgramSetupTest, EntriesThatNameNoProgramOpenWithTheDesignContent)
{
    const QString start = QDir::currentPath();
    // Covers an empty value, separators alone, a bare file name, a path with backslashes, an icon
    // field that is no number, too many fields, and wildcards within a path.
    const char* const values[] = {"",
                                  "|",
                                  "NOTEPAD.EXE|1|N|",
                                  "C:\\APPS\\ED.EXE -R|x|T|",
                                  "/nowhere/at all|abc",
                                  "/x|1|T|A|B",
                                  "/a*b/c?d|2|W|"};
    for (const char* value : values) {
        writeEntries(QByteArray("Icon_7=") + value + "\n");
        Form4* form = open(7, true);
        EXPECT_TRUE(form->isVisible()) << value;
        // The expected texts come from the parser, so the dialog has to agree with it on every odd
        // value. Where the parser reports no title or no parameters, the box keeps its initial
        // text.
        const auto e = parseProgramEntry(QString::fromUtf8(value));
        EXPECT_EQ(form->Text1->Text(), e.hasTitle ? e.title : QString("Title")) << value;
        EXPECT_EQ(form->Text2->Text(), e.hasParameters ? e.parameters : QString("Parameters"))
            << value;
        EXPECT_EQ(form->ChosenIconNumber, e.iconNumber().value_or(0)) << value;
        // The * and ? in the last path must not end up as the filter of the file list.
        EXPECT_EQ(form->File1->Pattern(), kProgramFilePattern) << value;
        EXPECT_EQ(shared.SelectedProgramFile, e.programPath) << value;
        EXPECT_TRUE(form->Image1->Picture().isNull())
            << value << ": no icon to show, so the prompt stays in sight";
        QTest::mouseClick(form->Command3D1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProgramSetupTest, OpeningForEditingIsModalAndReturnsWhenClosed)
{
    const QString program = makeProgram("ed", 1);
    writeEntries("Icon_2=" + program.toUtf8() + "|1|ED|\n");
    shared.ProgramSlot = 2;
    bool answered = false;
    // The handler has to be set up before the dialog opens, because openProgramSetup does not
    // return until the form is closed. The click on ADD inside the handler is what ends the wait.
    test::whenModal<Form4>([&](Form4* form) {
        EXPECT_EQ(form->Text1->Text(), "ED");
        answered = true;
        QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    });
    openProgramSetup(app, true);
    // Without this check the test could pass although the handler, and the expectation within it,
    // had never run.
    EXPECT_TRUE(answered);
    EXPECT_EQ(shared.ProgramSlot, 0);
    EXPECT_EQ(entry(2), program + "|1|ED|");
}

} // namespace
