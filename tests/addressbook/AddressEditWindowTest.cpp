/*
 * These tests drive the window in which an address is typed or changed, and check it by the bytes
 * it leaves in the two book files. A test opens the window either through the list window or on
 * its own, fills or types into its ten boxes and presses one of three buttons: 0 saves to the
 * White Pages, 1 to the Yellow Pages and 2 cancels. The book on display is kept in the shared flag
 * YellowPagesShown, which saving sets to the book written, so an open list window follows along.
 * Message boxes and beeps go to the fixture's fake platform, where answers must be queued before
 * the code that asks.
 */
#include "AddressBookFixture.h"
#include "addressbook/AddressList.h"

#include <QApplication>
#include <QClipboard>

using namespace kestrel;
using kestrel::test::bookOf;
using kestrel::test::bytesOf;
using kestrel::test::person;

namespace {

// The helpers give two starting points: with a list window behind the edit window, or without one.
// Tests that look at the list after saving need the first kind.
class AddressEditWindow : public test::AddressBookFixture
{
protected:
    // "Add New" on the list window.
    addr2* addNew(addr1* list)
    {
        // The click handler itself loads the edit window, so it is looked up afterwards. EXPECT is
        // used here because the ASSERT macros of GoogleTest return without a value and cannot
        // stand in a function that returns a pointer; the caller gets null if nothing opened.
        list->Command3D2_Click();
        addr2* edit = editWindow();
        EXPECT_NE(edit, nullptr);
        if (edit) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(edit));
        }
        return edit;
    }
    // An edit window opened on its own, as after the list window was closed.
    addr2* openEdit()
    {
        // Loading the form directly skips the list window's click handlers, so no record has been
        // chosen and the window is in its state for a new entry.
        auto* edit = app.forms.load<addr2>(app);
        edit->showModeless();
        EXPECT_TRUE(QTest::qWaitForWindowActive(edit));
        return edit;
    }
    static void fill(addr2* edit, const QStringList& texts)
    {
        // QStringList::value gives an empty string past the end, so a short list such as {"Lone",
        // "Ranger"} fills two boxes and blanks the other eight. setText also bypasses the key
        // handling, which lets a test put in text longer than a field.
        for (int i = 0; i < 10; ++i)
            edit->boxes()[std::size_t(i)]->setText(texts.value(i));
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Types characters beyond ASCII, as a keyboard layout that has them does.
    static void typeText(QWidget* w, const QString& text)
    {
        // The character travels as the text of the key event, since QTest's char-based key
        // functions have no way to carry a letter such as ł.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

TEST_F(AddressEditWindow, LooksAsDesignedAndOpensAtItsDesignPlace)
{
    addr2* w = openEdit();
    EXPECT_EQ(w->Caption(), "Insert/Edit Addresses");
    EXPECT_EQ(w->tag(), "insert address form,");
    EXPECT_EQ(w->borderStyle(), forms::Form::BorderStyle::Sizable);
    EXPECT_DOUBLE_EQ(w->Left(), 2490);
    EXPECT_DOUBLE_EQ(w->Top(), 2700);
    EXPECT_GE(w->Width(), 6285);
    EXPECT_GE(w->ScaleHeight(), 3675 + 330);
    // The Zip box reaches furthest right, to 4620 + 1590 = 6210 twips, so the inner width has to
    // be at least that.
    EXPECT_GE(w->ScaleWidth(), 4620 + 1590) << "the Zip box lies inside the window";
    // Whatever the font or frame size does to the layout, a box may not be cut off by the client
    // area.
    for (forms::TextBox* box : w->boxes())
        EXPECT_TRUE(w->client()->rect().contains(box->geometry())) << box->tag().toStdString();
    // The rows stand in tab order, not in the order of the control numbers: Text10 (State) sits
    // between Text4 and Text5. The loop below relies on this order.
    const struct
    {
        const char* box;
        QRectF rect;
        const char* tag;
        const char* label;
        const char* caption;
    } boxes[] = {
        {"Text1", {105, 315, 2220, 330}, "first name", "Label1", "First Name"},
        {"Text2", {2730, 315, 2955, 330}, "last name", "Label2", "Last Name"},
        {"Text3", {945, 735, 4530, 330}, "street", "Label3", "Street"},
        {"Text4", {630, 1245, 2430, 330}, "city", "Label4", "City"},
        {"Text10", {3675, 1260, 540, 330}, "state", "Label10", "State"},
        {"Text5", {4620, 1245, 1590, 330}, "zip", "Label5", "Zip"},
        {"Text6", {1575, 1785, 1590, 330}, "home ph", "Label6", "Home Phone"},
        {"Text7", {1575, 2205, 1590, 330}, "work ph", "Label7", "Work Phone"},
        {"Text8", {4305, 1785, 1590, 330}, "cxar ph", "Label9", "Car Phone"},
        {"Text9", {4305, 2205, 1590, 330}, "faz ph", "Label8", "Fax Phone"},
    };
    // Starting at -1 lets the first box have tab index 0. The same variable runs on into the
    // button loop, so the buttons must come after the last box.
    int lastTab = -1;
    for (const auto& b : boxes) {
        auto* box = dynamic_cast<forms::TextBox*>(w->control(QString::fromLatin1(b.box)));
        ASSERT_NE(box, nullptr) << b.box;
        EXPECT_EQ(box->twipsRect(), b.rect) << b.box;
        EXPECT_EQ(box->tag(), QString::fromLatin1(b.tag)) << b.box;
        EXPECT_EQ(box->Text(), "") << b.box;
        EXPECT_GT(box->TabIndex(), lastTab) << b.box << " follows in the tab order";
        lastTab = box->TabIndex();
        auto* label = dynamic_cast<forms::Label*>(w->control(QString::fromLatin1(b.label)));
        ASSERT_NE(label, nullptr) << b.label;
        EXPECT_EQ(label->Caption(), QString::fromLatin1(b.caption));
        // The edit boxes have no caption of their own, so the accessible name has to repeat the
        // label beside them.
        EXPECT_EQ(box->accessibleName(), label->Caption()) << b.box << " as a screen reader says";
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(w->Command3D1(i)->TabIndex(), lastTab);
        lastTab = w->Command3D1(i)->TabIndex();
        EXPECT_TRUE(w->Command3D1(i)->Enabled());
    }
    EXPECT_EQ(w->Command3D1(0)->Caption(), "White Pages");
    EXPECT_EQ(w->Command3D1(1)->Caption(), "Yellow Pages");
    EXPECT_EQ(w->Command3D1(2)->Caption(), "Cancel");
    EXPECT_FALSE(w->Command3D1(0)->Picture().isNull());
    // The hidden label carries the number of the record being edited. Records count from 1, so 0
    // marks a new entry.
    EXPECT_EQ(w->Label11->Caption(), "0");
    EXPECT_FALSE(w->Label11->Visible());
}

TEST_F(AddressEditWindow, EnterWalksTheBoxesInOrderAndEndsOnWhitePages)
{
    addr2* w = openEdit();
    w->Text1->SetFocus();
    // The walk follows boxes(), the same order in which fill() hands out its texts, so a change to
    // that order affects both.
    const auto& order = w->boxes();
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(focused(), order[i]) << "box " << i;
        QTest::keyClick(order[i], Qt::Key_Return);
        // Enter only moves the focus; it must not leave a character behind in the box.
        EXPECT_EQ(order[i]->Text(), "");
    }
    // With a new entry both save buttons are enabled, and the first of them takes the focus after
    // the last box.
    EXPECT_EQ(focused(), w->Command3D1(0));
    EXPECT_EQ(w->Text4->objectName(), "Text4");
    EXPECT_EQ(order[4], w->Text10) << "State comes after City";
}

TEST_F(AddressEditWindow, StateTakesTwoLettersInUpperCase)
{
    addr2* w = openEdit();
    w->Text10->SetFocus();
    // Typed letters are turned into capitals one by one, and the second one does not yet move the
    // focus.
    QTest::keyClicks(w->Text10, "ny");
    EXPECT_EQ(w->Text10->Text(), "NY");
    EXPECT_EQ(focused(), w->Text10);
    // A third key is Enter: it is not entered and the focus goes on to Zip.
    QTest::keyClick(w->Text10, Qt::Key_C);
    EXPECT_EQ(w->Text10->Text(), "NY");
    EXPECT_EQ(focused(), w->Text5);
    // So is Backspace while it holds two characters.
    w->Text10->SetFocus();
    // Entering the box selects its text. setCursorPosition drops that selection, so Backspace is
    // tried with a plain cursor behind the second letter.
    w->Text10->setCursorPosition(2);
    QTest::keyClick(w->Text10, Qt::Key_Backspace);
    EXPECT_EQ(w->Text10->Text(), "NY");
    EXPECT_EQ(focused(), w->Text5);

    // Zip shares the conversion to capitals, with digits left as they are, while City keeps small
    // letters.
    QTest::keyClicks(w->Text5, "ab1c");
    EXPECT_EQ(w->Text5->Text(), "AB1C");
    QTest::keyClicks(w->Text4, "low");
    EXPECT_EQ(w->Text4->Text(), "low");

    // Pasted text is not converted.
    w->Text5->setText(QString());
    // The conversion belongs to the keys, so the clipboard route has to show the text exactly as
    // copied. The box was emptied first to leave nothing but the pasted text to compare.
    QApplication::clipboard()->setText("k1a");
    w->Text5->SetFocus();
    w->Text5->paste();
    EXPECT_EQ(w->Text5->Text(), "k1a");
}

TEST_F(AddressEditWindow, EnteringABoxSelectsItsText)
{
    addr2* w = openEdit();
    w->Text3->setText("12 Oak Lane");
    w->Text1->SetFocus();
    // Tab reaches Text2, the next box. The selection is then checked in a box that is entered by
    // SetFocus, with no key involved.
    QTest::keyClick(w->Text1, Qt::Key_Tab);
    ASSERT_EQ(focused(), w->Text2);
    w->Text3->SetFocus();
    EXPECT_EQ(w->Text3->selectedText(), "12 Oak Lane");
}

TEST_F(AddressEditWindow, CharactersTheBookCannotStoreAreRefused)
{
    addr2* w = openEdit();
    w->Text2->SetFocus();
    // The ü can be stored and goes in without a beep, so the single beep counted further down
    // belongs to the ł alone.
    typeText(w->Text2, QString::fromUtf8("Müller"));
    EXPECT_EQ(w->Text2->Text(), QString::fromUtf8("Müller"));
    EXPECT_EQ(platform.beeps, 0);
    typeText(w->Text2, QString::fromUtf8("ł"));
    EXPECT_EQ(w->Text2->Text(), QString::fromUtf8("Müller"));
    EXPECT_EQ(platform.beeps, 1);

    // One character that cannot be stored refuses the whole paste: even the plain d does not
    // arrive. Here the user gets a message naming the character, where a refused key only beeps.
    QApplication::clipboard()->setText(QString::fromUtf8("Łódź"));
    w->Text4->SetFocus();
    w->Text4->paste();
    EXPECT_EQ(w->Text4->Text(), "");
    // The message comes once the paste has been refused, from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform.messages.empty(); }));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains(QString::fromUtf8("Ł")));
    EXPECT_TRUE(platform.messages[0].text.contains("cannot store"));
}

TEST_F(AddressEditWindow, NewEntryIntoTheYellowPagesSwitchesTheList)
{
    writeBook(Book::WhitePages, {person("Ann", "Able")});
    addr1* list = openList();
    ASSERT_FALSE(shared.YellowPagesShown);
    addr2* w = addNew(list);
    // Two texts are longer than their fields: the last name has 25 letters for a field of 20, and
    // the state three for a field of 2. Saving cuts them to "Abcdefghijklmnopqrst" and "OR".
    fill(w, {"Ken", "Abcdefghijklmnopqrstuvwxy", "5 Elm St", "Salem", "ORE", "97301", "555-1234",
             "", "", ""});
    w->Command3D1_Click(1);

    const AddressRecord saved = makeAddressRecord(
        {"Ken", "Abcdefghijklmnopqrst", "5 Elm St", "Salem", "OR", "97301", "555-1234"});
    // The Yellow Pages had no file before, so the one record is the whole content. The White Pages
    // must keep their bytes although they were on display.
    EXPECT_EQ(readBook(Book::YellowPages), bytesOf(saved));
    EXPECT_EQ(readBook(Book::WhitePages), bookOf({person("Ann", "Able")}));
    EXPECT_TRUE(shared.YellowPagesShown);
    EXPECT_FALSE(app.forms.exists("addr2"));
    EXPECT_EQ(list->List2->ListCount(), 1);
    // The button names the book it would switch to, so "White Pages" on it means that the Yellow
    // Pages are showing.
    EXPECT_EQ(list->Command3D3->Caption(), "White Pages");
    EXPECT_EQ(list->Label2->Caption(), addressView(saved).name);
    EXPECT_EQ(list->List2->ListIndex(), 0);
}

TEST_F(AddressEditWindow, NewEntryIntoTheWhitePages)
{
    writeBook(Book::WhitePages, {person("Ann", "Able")});
    // The list starts on the other book, so the flag has to change from true to false when the
    // entry is saved to the White Pages.
    shared.YellowPagesShown = true;
    addr1* list = openList();
    addr2* w = addNew(list);
    // No box is filled before the save. The window accepts this and appends a full record, as the
    // list count of 2 confirms.
    w->Command3D1_Click(0);
    EXPECT_EQ(readBook(Book::WhitePages), bookOf({person("Ann", "Able")}) + QByteArray(190, ' '))
        << "an entry of empty boxes is 190 spaces";
    EXPECT_FALSE(shared.YellowPagesShown);
    EXPECT_EQ(list->List2->ListCount(), 2);
}

TEST_F(AddressEditWindow, EditReplacesItsOwnRecordOnly)
{
    const std::vector<AddressRecord> book = {
        person("Ann", "Able", "1"), person("Bob", "Brown", "2"), person("Cy", "Cole", "3")};
    writeBook(Book::YellowPages, book);
    shared.YellowPagesShown = true;
    addr1* list = openList();
    // List positions count from 0 and records from 1. These names sort in file order, so position
    // 1 is record 2, the number expected in Label11.
    list->List2->setListIndex(1); // Bob Brown
    // Index 1 of this button pair is Edit; index 0 is Delete.
    list->Command3D4_Click(1);
    addr2* w = editWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Label11->Caption(), "2");
    // Fields arrive with their padding: "Bob" and 12 blanks make the 15 characters of a first
    // name, "Brown" and 15 blanks the 20 of a last name.
    EXPECT_EQ(w->Text1->Text(), "Bob" + QString(12, ' ')) << "the fields as stored";
    EXPECT_EQ(w->Text2->Text(), "Brown" + QString(15, ' '));
    EXPECT_EQ(w->Text6->Text(), "2" + QString(19, ' '));
    EXPECT_FALSE(w->Command3D1(0)->Enabled()) << "an entry of the Yellow Pages stays there";
    EXPECT_TRUE(w->Command3D1(1)->Enabled());

    w->Text6->setText("555-2222");
    w->Command3D1_Click(1);
    // The expected record is a copy of the stored one with a single field changed, so the
    // comparison also shows that the other nine fields and both neighbours survive the save.
    AddressRecord edited = book[1];
    setFieldText(edited, AddressField::HomePhone, "555-2222");
    EXPECT_EQ(readBook(Book::YellowPages), bookOf({book[0], edited, book[2]}));
    EXPECT_FALSE(app.forms.exists("addr2"));
}

TEST_F(AddressEditWindow, AnEditedEntryShowsEachFieldFromItsStart)
{
    // The work number is exactly 20 characters long, the width of its field, so it is stored
    // without padding or loss.
    writeBook(Book::WhitePages, {makeAddressRecord({"Pat", "Wainwright", "", "", "", "", "555-1234",
                                                    "(217) 555-0142 x1234"})});
    addr1* list = openList();
    list->Command3D4_Click(1);
    addr2* w = editWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_EQ(w->Text7->Text(), "(217) 555-0142 x1234") << "the whole field";
    // The text has to be wider than the box for this test to mean something; a shorter one would
    // show its start wherever the cursor stood.
    ASSERT_GT(w->Text7->fontMetrics().horizontalAdvance(w->Text7->Text()), w->Text7->width());
    for (forms::TextBox* box : w->boxes()) {
        if (box->hasFocus())
            continue; // the box the focus went to selects its text, as entering it does
        EXPECT_EQ(box->cursorPosition(), 0) << box->tag().toStdString() << " shows its start";
    }
}

TEST_F(AddressEditWindow, EditKeepsItsRecordWhenAnEarlierEntryIsDeleted)
{
    // The setup makes the record number go stale: the window is opened on record 3, and a deletion
    // before it moves the entry to 2.
    const std::vector<AddressRecord> book = {person("Ann", "Able"), person("Bob", "Brown"),
                                             person("Cy", "Cole")};
    writeBook(Book::WhitePages, book);
    addr1* list = openList();
    list->List2->setListIndex(2); // Cy Cole, record 3
    list->Command3D4_Click(1);
    addr2* w = editWindow();
    ASSERT_NE(w, nullptr);
    w->Text1->setText("Cyril");

    // Meanwhile Ann Able (record 1) is deleted in the list: Cy Cole is record 2 now.
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    // Becoming active makes the list read its book again and pick the first entry. That has to be
    // over before the test chooses an entry, or the choice could be overwritten.
    QCoreApplication::processEvents();
    list->List2->setListIndex(0);
    // The answer is queued before the click because the handler asks its question at once.
    platform.answers.push_back(MessageResult::Yes);
    list->Command3D4_Click(0);
    ASSERT_EQ(readBook(Book::WhitePages), bookOf({book[1], book[2]}));

    // The book now holds two records, so the number 3 the window was opened with no longer exists.
    // The change has to land in record 2, with Bob Brown untouched in record 1.
    w->Command3D1_Click(0);
    AddressRecord edited = book[2];
    setFieldText(edited, AddressField::FirstName, "Cyril");
    EXPECT_EQ(readBook(Book::WhitePages), bookOf({book[1], edited}))
        << "Bob Brown, now record 3's old place, is kept";
}

TEST_F(AddressEditWindow, EditFromTheOtherBookEnablesItsOwnButtonAgain)
{
    writeBook(Book::YellowPages, {person("Yan", "Yellow")});
    writeBook(Book::WhitePages, {person("Wim", "White")});
    shared.YellowPagesShown = true;
    addr1* list = openList();
    list->Command3D4_Click(1);
    addr2* w = editWindow();
    ASSERT_NE(w, nullptr);
    // An entry can only be saved back to the book it came from, so the White Pages button is off
    // while a Yellow Pages entry is edited.
    EXPECT_FALSE(w->Command3D1(0)->Enabled());
    list->Command3D3_Click(); // the White Pages
    // The second Edit reuses the open window, which is why w stays valid. The buttons must be set
    // both ways each time; only disabling one would leave both off here.
    list->Command3D4_Click(1);
    EXPECT_TRUE(w->Command3D1(0)->Enabled());
    EXPECT_FALSE(w->Command3D1(1)->Enabled());
    // Enter in the last box goes to the button that can be used.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->Text9->SetFocus();
    QTest::keyClick(w->Text9, Qt::Key_Return);
    // This asks the window for its own focus widget, not the application.
    EXPECT_EQ(w->focusWidget(), w->Command3D1(0));

    // Going back to the first book checks the opposite change, from the White Pages button to the
    // Yellow Pages button.
    list->Command3D3_Click(); // the Yellow Pages again
    list->Command3D4_Click(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->Text9->SetFocus();
    QTest::keyClick(w->Text9, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->Command3D1(1));
}

TEST_F(AddressEditWindow, SaveWithTheListClosedStillSaves)
{
    addr1* list = openList();
    addr2* w = addNew(list);
    list->Command3D5_Click();
    // The close is given a turn of the event loop before the test checks that the list form is
    // gone.
    QCoreApplication::processEvents();
    ASSERT_FALSE(app.forms.exists("addr1"));
    fill(w, {"Lone", "Ranger"});
    w->Command3D1_Click(1);
    EXPECT_EQ(readBook(Book::YellowPages), bytesOf(makeAddressRecord({"Lone", "Ranger"})));
    EXPECT_FALSE(app.forms.exists("addr2"));
    // The flag is set even with no list window to refresh, so a list opened later starts on the
    // book that was just saved to.
    EXPECT_TRUE(shared.YellowPagesShown);

    addr1* again = openList();
    EXPECT_EQ(again->List2->ListCount(), 1);
    EXPECT_EQ(again->Command3D3->Caption(), "White Pages");
}

TEST_F(AddressEditWindow, FailedSaveKeepsTheWindowAndWhatWasTyped)
{
    // A directory in the place of the book file makes the save fail whatever rights the test runs
    // with.
    QDir().mkdir(bookPath(Book::WhitePages));
    addr2* w = openEdit();
    fill(w, {"Keep", "Me"});
    w->Command3D1_Click(0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith("The entry was not saved"));
    // The window is unloaded only after a successful save, so the user can try again without
    // typing everything anew.
    EXPECT_TRUE(app.forms.exists("addr2"));
    EXPECT_EQ(w->Text1->Text(), "Keep");
    EXPECT_FALSE(shared.YellowPagesShown);
}

TEST_F(AddressEditWindow, FullBookRefusesTheEntry)
{
    // The book is filled to its limit with blank records of 190 bytes. The LL suffix makes the
    // product a 64-bit one, as file sizes are.
    writeBook(Book::YellowPages, QByteArray(190LL * kMaxAddressCount, ' '));
    addr2* w = openEdit();
    fill(w, {"One", "Toomany"});
    w->Command3D1_Click(1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains("32767"));
    // The refusal has to come before anything is written, so the size is still an exact number of
    // whole records.
    EXPECT_EQ(QFileInfo(bookPath(Book::YellowPages)).size(), 190LL * kMaxAddressCount);
    EXPECT_TRUE(app.forms.exists("addr2"));
}

TEST_F(AddressEditWindow, CancelSavesNothing)
{
    addr2* w = openEdit();
    fill(w, {"Not", "Saved"});
    w->Command3D1_Click(2);
    EXPECT_FALSE(app.forms.exists("addr2"));
    // The edit window was opened without a list, and neither opening nor cancelling it may create
    // a book file.
    EXPECT_FALSE(QFileInfo::exists(bookPath(Book::WhitePages)));
    EXPECT_FALSE(QFileInfo::exists(bookPath(Book::YellowPages)));
}

TEST_F(AddressEditWindow, AddNewBringsTheOpenWindowForward)
{
    addr1* list = openList();
    addr2* w = addNew(list);
    w->Text1->setText("Half typed");
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    // Add New returns the same window, not a second one, and does not clear it, so a half-typed
    // entry is not lost.
    EXPECT_EQ(addNew(list), w);
    EXPECT_EQ(w->Text1->Text(), "Half typed");
}

} // namespace
