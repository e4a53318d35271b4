/*
 * These tests cover the list window of the address book: its layout, the sorted and filtered list,
 * the detail panel, switching between the two books, deleting and dialling. A test writes a book
 * file first and then opens the window, because the list is read when the window becomes active;
 * later changes to the file show only after another activation or a call to LoadAddressList.
 * Picking an entry drives the rest: its text ends in the record number, which selects the record
 * for the panel, while the scroll bar follows the position in the list. The last part opens the
 * same window from the bar's button instead.
 */
#include "AddressBookFixture.h"
#include "BarFixture.h"
#include "addressbook/AddressList.h"

#include <QImage>
#include <sys/stat.h>
#include <utility>

using namespace kestrel;
using kestrel::test::bookOf;
using kestrel::test::person;

namespace {

class AddressListWindow : public test::AddressBookFixture
{
};

// Builds the padded form in which list and panel show a stored field.
QString pad(const QString& s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '));
}

TEST_F(AddressListWindow, LooksAsDesigned)
{
    addr1* w = openList();
    EXPECT_EQ(w->Caption(), "ZuvuRida..");
    EXPECT_EQ(w->tag(), "ZaduZedera keeps track of your phone numbers");
    EXPECT_EQ(w->BackColor(), QColor(192, 192, 192));
    EXPECT_EQ(w->borderStyle(), forms::Form::BorderStyle::FixedSingle);
    EXPECT_DOUBLE_EQ(w->Width(), 7980);
    EXPECT_GE(w->ScaleHeight(), 4305 + 330) << "the lowest buttons fit under the caption";
    // Centred on the 9600 x 7200 twips of the fake screen.
    EXPECT_DOUBLE_EQ(w->Left(), 9600 / 2 - 7980 / 2.0);

    // Positions are in twips. The letter buttons stand 315 apart but are 330 wide, so neighbours
    // overlap by 15; each row of 13 starts at 945 and its last button at 945 + 12 * 315 = 4725. A
    // null caption means that the control's text is not compared.
    const struct
    {
        const char* name;
        QRectF twips;
        const char* caption;
    } controls[] = {
        {"Picture1", {210, 0, 5370, 3480}, nullptr},
        {"Label2", {525, 735, 3795, 435}, nullptr},
        {"List1", {210, 1575, 2430, 1200}, nullptr},
        {"Command1(0)", {2730, 1470, 750, 330}, "Home"},
        {"Command1(1)", {2940, 1890, 750, 330}, "Work"},
        {"Command1(2)", {2940, 2310, 750, 330}, "Car"},
        {"Command1(3)", {2940, 2730, 750, 330}, "Fax"},
        {"Label3", {3465, 1470, 1590, 330}, nullptr},
        {"Label6", {3465, 2730, 1590, 330}, nullptr},
        {"List2", {5670, 105, 2220, 3735}, nullptr},
        {"Command3D1(0)", {945, 3570, 330, 330}, "A"},
        {"Command3D1(12)", {945 + 12 * 315, 3570, 330, 330}, "M"},
        {"Command3D1(13)", {945, 3885, 330, 330}, "N"},
        {"Command3D1(25)", {945 + 12 * 315, 3885, 330, 330}, "Z"},
        {"Command3D1(26)", {480, 3735, 435, 330}, "All"},
        {"Picture2", {420, 3510, 4740, 750}, nullptr},
        {"HScroll1", {5985, 4095, 1590, 435}, nullptr},
        {"Picture3", {5880, 3990, 1800, 645}, nullptr},
        {"Command3D2", {105, 4305, 960, 330}, "Add New"},
        {"Command3D4(1)", {1050, 4305, 645, 330}, "Edit"},
        {"Command3D4(0)", {1680, 4305, 750, 330}, "Delete"},
        {"Command3D3", {2415, 4305, 2115, 330}, "Yellow Pages"},
        {"Command3D5", {4515, 4305, 1065, 330}, "Close"},
    };
    for (const auto& c : controls) {
        forms::Control* control = w->control(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        if (c.caption) {
            // Two unrelated button classes have a caption. A control of another type leaves the
            // text empty, which then fails against the table.
            QString caption;
            if (auto* b = dynamic_cast<forms::Command3D*>(control))
                caption = b->Caption();
            else if (auto* cb = dynamic_cast<forms::CommandButton*>(control))
                caption = cb->Caption();
            EXPECT_EQ(caption, QString::fromLatin1(c.caption)) << c.name;
        }
    }
    // There are 26 letters, and index 26 is "All".
    EXPECT_EQ(w->Command3D1.size(), 27u);
    EXPECT_TRUE(w->List2->Sorted());
    EXPECT_EQ(w->Label3->BorderStyle(), 1);
    EXPECT_EQ(w->Picture2->BackColor(), QColor(255, 0, 0));
    EXPECT_EQ(w->Picture3->BackColor(), QColor(0, 0, 255));
    EXPECT_EQ(w->HScroll1->Min(), 1);
    EXPECT_EQ(w->HScroll1->LargeChange(), 10);
    EXPECT_EQ(w->Command3D5->ForeColor(), QColor(255, 0, 0));
    // The phone buttons on the window lie above the panel, the letter buttons above their
    // frame.
    const QPoint work = w->Command1(1)->mapTo(w, QPoint(5, 5));
    EXPECT_EQ(w->childAt(work), w->Command1(1));
    const QPoint letter = w->Command3D1(3)->mapTo(w, QPoint(5, 5));
    EXPECT_EQ(w->childAt(letter), w->Command3D1(3));
}

TEST_F(AddressListWindow, EmptyBook)
{
    addr1* w = openList();
    EXPECT_EQ(w->List2->ListCount(), 0);
    // List1 shows the address lines and doubles as the place for the notice of an empty book.
    EXPECT_EQ(addressLines(w), QStringList{" No Records "});
    for (forms::Label* l : {w->Label2, w->Label3, w->Label4, w->Label5, w->Label6})
        EXPECT_EQ(l->Caption(), "");
    EXPECT_EQ(w->Label1->Caption(), "All");
    // The maximum equals the number of entries, so an empty list gives 0, below the minimum of 1.
    EXPECT_EQ(w->HScroll1->Max(), 0);
    // Edit, Delete and the scroll bar have nothing to work on.
    w->Command3D4_Click(0);
    w->Command3D4_Click(1);
    w->HScroll1->setValue(1);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(editWindow(), nullptr);
    // Opening the book made it, empty; nothing else was written.
    EXPECT_TRUE(QFileInfo(bookPath(Book::WhitePages)).isFile());
    EXPECT_EQ(QFileInfo(bookPath(Book::WhitePages)).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(bookPath(Book::YellowPages))) << "the other book is not opened";
}

TEST_F(AddressListWindow, SortedWithoutRegardToCaseAndEachEntryOpensItsRecord)
{
    const std::vector<AddressRecord> book = {
        person("Zack", "Young", "555-0001"), person("anna", "Brown", "555-0002"),
        person("Bob", "stone", "555-0003"),  person("Anna", "Able", "555-0004"),
        person("carl", "Diaz", "555-0005"),  person("Bob", "Stone", "555-0006"),
    };
    // The book is in no order, and two entries differ only in the case of "stone", so both the
    // sorting and the handling of equal texts are put to the test.
    writeBook(Book::WhitePages, book);
    addr1* w = openList();
    ASSERT_EQ(w->List2->ListCount(), 6);
    // By first and then last name, without regard to case; equal texts in file order.
    EXPECT_EQ(entries(w), (QStringList{fullListEntry(book[3], 4), fullListEntry(book[1], 2),
                                       fullListEntry(book[2], 3), fullListEntry(book[5], 6),
                                       fullListEntry(book[4], 5), fullListEntry(book[0], 1)}));
    EXPECT_TRUE(entries(w)[0].startsWith("Anna   Able"));
    EXPECT_EQ(w->HScroll1->Max(), 6);
    EXPECT_EQ(w->List2->ListIndex(), 0);
    EXPECT_EQ(w->HScroll1->Value(), 1);

    // Three numberings meet here: list positions from 0, scroll bar values from 1 and record
    // numbers from 1. Position 0, for example, is Anna Able with scroll value 1 and record 4,
    // which is book[3].
    for (int pos = 0; pos < 6; ++pos) {
        w->List2->setListIndex(pos);
        const int k = entryRecordNumber(w->List2->List(pos));
        const AddressRecord& r = book[std::size_t(k - 1)];
        EXPECT_EQ(w->HScroll1->Value(), pos + 1);
        EXPECT_EQ(w->Label2->Caption(), addressView(r).name) << pos;
        EXPECT_EQ(w->Label3->Caption(), fieldText(r, AddressField::HomePhone).trimmed()) << pos;
    }
    // The scroll bar moves the pick.
    w->HScroll1->setValue(3);
    EXPECT_EQ(w->List2->ListIndex(), 2);
    EXPECT_EQ(w->Label3->Caption(), "555-0003");
}

TEST_F(AddressListWindow, ANumberAsLongAsItsFieldShowsWhole)
{
    writeBook(Book::WhitePages, {makeAddressRecord({"Pat", "Wainwright", "", "", "", "", "555-1234",
                                                    "(217) 555-0142 x1234"})});
    addr1* w = openList();
    ASSERT_EQ(w->Label4->Caption(), "(217) 555-0142 x1234");
    // The label shrinks its font until the 20 characters fit. The lower bound of 6.75 points keeps
    // the result readable, and the label next to it shows that the change stays with the one
    // number.
    EXPECT_TRUE(
        forms::textFits(w->Label4->font(), w->Label4->Caption(), w->Label4->contentsRect().size()))
        << "shown in " << w->Label4->font().pointSizeF() << " pt";
    EXPECT_GE(w->Label4->font().pointSizeF(), 6.75);
    EXPECT_DOUBLE_EQ(w->Label3->font().pointSizeF(), 9.75) << "a short number keeps its face";
}

TEST_F(AddressListWindow, DetailPanelShowsTheEntry)
{
    // The first name fills its 15 characters, and the city has a blank at its end that must not
    // appear before the comma.
    writeBook(Book::WhitePages,
              {makeAddressRecord({"Maximilianusabc", "Smith", "12 Oak Lane", "Springfield ", "IL",
                                  "62701", "555-0101", "", "555-0103", "555-0104"}),
               makeAddressRecord({"Mary Annabel", "Jones"})});
    addr1* w = openList();
    // A first name of 15 characters without a blank shows its first letter only; one of
    // two words the first word, the blank and one letter more.
    EXPECT_EQ(entries(w), (QStringList{"M " + pad("Smith", 20) + "\t|1",
                                       "Mary A " + pad("Jones", 20) + "\t|2"}));
    // The panel joins the parts directly, so the blank that follows "M" in the list entry is
    // missing here.
    EXPECT_EQ(w->Label2->Caption(), "M" + pad("Smith", 20));
    EXPECT_EQ(addressLines(w),
              (QStringList{pad("12 Oak Lane", 35), "Springfield, IL", pad("62701", 8)}));
    EXPECT_EQ(w->Label3->Caption(), "555-0101");
    EXPECT_EQ(w->Label4->Caption(), "");
    EXPECT_EQ(w->Label5->Caption(), "555-0103");
    EXPECT_EQ(w->Label6->Caption(), "555-0104");
    w->List2->setListIndex(1);
    EXPECT_EQ(w->Label2->Caption(), "Mary A" + pad("Jones", 20));
}

TEST_F(AddressListWindow, LetterFilter)
{
    const std::vector<AddressRecord> book = {
        person("Ann", "smith"),  person("Bob", "Sanders"), person("Cy", " Sykes"),
        person("Di", "9 Lives"), person("Ed", "Jones"),    person("Flo", "Stone|x"),
    };
    writeBook(Book::WhitePages, book);
    addr1* w = openList();
    // Letter buttons count from 0 for "A", so 18 is "S".
    w->Command3D1_Click(18); // "S"
    EXPECT_EQ(w->Label1->Caption(), "S");
    // A filtered entry shows the whole first name. The numbers 1, 2 and 6 are still places in the
    // file, not in the filtered list.
    EXPECT_EQ(entries(w),
              (QStringList{"Ann smith\t\t|1", "Bob Sanders\t\t|2", "Flo Stone|x\t\t|6"}));
    EXPECT_EQ(w->HScroll1->Max(), 3);
    EXPECT_EQ(w->List2->ListIndex(), 0);
    // Filtering picks the first match and fills the panel with it.
    EXPECT_EQ(w->Label2->Caption(), addressView(book[0]).name);
    // A name holding "|" still opens its own record.
    w->List2->setListIndex(2);
    EXPECT_EQ(w->Label2->Caption(), addressView(book[5]).name);

    // A last name starting with a blank or a digit is under no letter.
    int listed = 0;
    // Summing over all letters counts each findable entry once: smith, Sanders, Jones and Stone|x
    // make 4, and the two names starting with a blank and a digit are missing.
    for (int i = 0; i < 26; ++i) {
        w->Command3D1_Click(i);
        listed += w->List2->ListCount();
    }
    EXPECT_EQ(listed, 4);

    // No match: an empty list, the panel keeps what it showed.
    w->Command3D1_Click(9); // "J"
    // The "J" filter leaves Ed Jones in the panel. That text is remembered to show that an empty
    // result does not clear it.
    const QString shown = w->Label2->Caption();
    w->Command3D1_Click(16); // "Q"
    EXPECT_EQ(w->List2->ListCount(), 0);
    EXPECT_EQ(w->HScroll1->Max(), 0);
    EXPECT_EQ(w->Label2->Caption(), shown);
    EXPECT_EQ(w->Label1->Caption(), "Q");
    // The panel still shows an entry, but nothing is picked in the list. Edit and Delete must go
    // by the pick, or they would act on a record the list no longer offers.
    w->Command3D4_Click(1);
    w->Command3D4_Click(0);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(editWindow(), nullptr);
    EXPECT_EQ(readBook(Book::WhitePages), bookOf(book));

    w->Command3D1_Click(26); // "All"
    EXPECT_EQ(w->List2->ListCount(), 6);
    EXPECT_EQ(w->Label1->Caption(), "All");
}

TEST_F(AddressListWindow, BookSwitch)
{
    writeBook(Book::WhitePages, {person("White", "Entry")});
    writeBook(Book::YellowPages, {person("Yellow", "One"), person("Yellow", "Two")});
    addr1* w = openList();
    EXPECT_FALSE(shared.YellowPagesShown);
    EXPECT_EQ(w->List2->ListCount(), 1);
    EXPECT_EQ(w->List2->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(w->List1->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(w->Command3D3->Caption(), "Yellow Pages");
    EXPECT_EQ(w->Command3D3->ForeColor(), QColor(255, 255, 0));
    // The picture is kept to compare twice: it has to differ after the first switch and be the
    // same again after the second.
    const QImage whitePicture = w->Picture1->Image();

    w->Command3D3_Click();
    EXPECT_TRUE(shared.YellowPagesShown);
    EXPECT_EQ(w->List2->ListCount(), 2);
    // The shared count follows the book on display, so it changes along with the flag.
    EXPECT_EQ(shared.AddressCount, 2);
    EXPECT_EQ(w->List2->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(w->List1->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(w->Command3D3->Caption(), "White Pages");
    EXPECT_EQ(w->Command3D3->ForeColor(), QColor(255, 255, 255));
    EXPECT_NE(w->Picture1->Image(), whitePicture);
    EXPECT_EQ(w->List2->ListIndex(), 0);
    // "Yellow" is followed by the blank that ends the word and one more character, here padding,
    // hence the two blanks.
    EXPECT_EQ(w->Label2->Caption(), "Yellow  " + pad("One", 20));

    w->Command3D3_Click();
    EXPECT_FALSE(shared.YellowPagesShown);
    EXPECT_EQ(w->List2->ListCount(), 1);
    EXPECT_EQ(w->Picture1->Image(), whitePicture);
}

TEST_F(AddressListWindow, PictureFileBesideTheBooksReplacesOurs)
{
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    // A file of this name in the program directory takes the place of the built-in picture. Plain
    // green makes it easy to recognise by its middle pixel.
    ASSERT_TRUE(green.save(QDir(platform.programDir).filePath("whipgs.png"), "PNG"));
    // A pipe in the other picture's place is not read: the window does not wait for it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(platform.programDir).filePath("ylpgs.png")), 0600),
              0);
    addr1* w = openList();
    const QImage shown = w->Picture1->Image();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0, 200, 0));
    // The pipe has no writer, and opening one for reading would normally block until there is one.
    // Reaching the next line at all is part of what is tested.
    w->Command3D3_Click();
    const QImage ours = w->Picture1->Image();
    EXPECT_NE(ours.pixelColor(ours.width() / 2, ours.height() / 2), QColor(0, 200, 0));
    EXPECT_FALSE(ours.isNull());

    // A picture of 25 million pixels is not decoded for the panel: ours shows instead.
    QImage huge(5000, 5000, QImage::Format_Mono);
    huge.fill(1);
    ASSERT_TRUE(huge.save(QDir(platform.programDir).filePath("whipgs.png"), "PNG"));
    // This is the second switch, back to the White Pages, so their picture file is looked at
    // again.
    w->Command3D3_Click();
    ASSERT_FALSE(shared.YellowPagesShown);
    const QImage white = w->Picture1->Image();
    EXPECT_NE(white.pixelColor(white.width() / 2, white.height() / 2), QColor(0, 200, 0));
    // The expected image is scaled to the panel with the same options and brought to the same
    // format, because QImage's comparison also takes the format into account.
    const QImage builtIn =
        QImage(":/addressbook/whipgs.png")
            .scaled(w->Picture1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(white.format());
    EXPECT_EQ(white, builtIn);
}

TEST_F(AddressListWindow, DeleteAskedAndAnswered)
{
    const std::vector<AddressRecord> book = {person("Ann", "Able"), person("Bob", "Brown"),
                                             person("Cy", "Cole")};
    writeBook(Book::WhitePages, book);
    addr1* w = openList();
    w->List2->setListIndex(1); // Bob Brown, record 2

    // The question is answered No first, and the book has to stay the same byte for byte.
    platform.answers.push_back(MessageResult::No);
    w->Command3D4_Click(0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, " Continue Deleting currently selected Item..");
    EXPECT_EQ(platform.messages[0].title, " Address Deletion ");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(readBook(Book::WhitePages), bookOf(book));

    // The entry is picked again, so that the second round does not depend on what the refused
    // deletion did to the selection.
    w->List2->setListIndex(1);
    platform.answers.push_back(MessageResult::Yes);
    w->Command3D4_Click(0);
    EXPECT_EQ(readBook(Book::WhitePages), bookOf({book[0], book[2]}));
    EXPECT_EQ(w->List2->ListCount(), 2);
    EXPECT_EQ(w->List2->ListIndex(), 0);
    // Deleting record 2 closes the gap in the file: Cy Cole moves from record 3 to 2, and the
    // reloaded list has to carry the new number.
    EXPECT_EQ(entries(w), (QStringList{fullListEntry(book[0], 1), fullListEntry(book[2], 2)}));
}

TEST_F(AddressListWindow, DeleteRemovesTheEntryShownWhenPressedWhateverWasReloadedMeanwhile)
{
    std::vector<AddressRecord> book;
    for (int i = 1; i <= 5; ++i)
        book.push_back(person(QStringLiteral("First%1").arg(i), QStringLiteral("Last")));
    // Each case gives the book as it is rewritten during the question and as it must be after the
    // answer Yes. The entry shown is deleted only if its record number still holds the same entry.
    const struct
    {
        const char* name;
        std::vector<AddressRecord> meanwhile; // the book another program writes
        std::vector<AddressRecord> after;     // the book after Yes
    } cases[] = {
        // Record 3 is now First4: the entry shown has moved, nothing is deleted.
        {"the first entry removed",
         {book[1], book[2], book[3], book[4]},
         {book[1], book[2], book[3], book[4]}},
        // Record 3 still holds First3 though the list was read again.
        {"an entry appended",
         {book[0], book[1], book[2], book[3], book[4], book[0]},
         {book[0], book[1], book[3], book[4], book[0]}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so messages left by the previous round would spoil the
        // counts below.
        platform.messages.clear();
        writeBook(Book::WhitePages, book);
        addr1* w = openList();
        w->List2->setListIndex(2); // First3 Last, record 3
        ASSERT_TRUE(w->Label2->Caption().startsWith("First3")) << c.name;
        // While the question is up, another program rewrites the book and the list window
        // becomes active again, which reads the book anew.
        bool changed = false;
        // The hook runs whenever a message box comes up. The exchange lets only the first call
        // rewrite the book, since a refused deletion brings up a second box and would otherwise
        // trigger it again.
        platform.onMessageBox = [&](QWidget*) {
            if (std::exchange(changed, true))
                return;
            writeBook(Book::WhitePages, c.meanwhile);
            // Reading the list anew also moves the pick to the first entry, so a handler that
            // looked at the pick after the answer would delete the wrong one.
            w->LoadAddressList(0);
        };
        platform.answers.push_back(MessageResult::Yes);
        w->Command3D4_Click(0);
        EXPECT_EQ(readBook(Book::WhitePages), bookOf(c.after)) << c.name;
        // Equal sizes mean that nothing was removed: 4 and 4 in the first case, against 6 and 5 in
        // the second. A refusal adds its own message to the question.
        const bool refused = c.after.size() == c.meanwhile.size();
        ASSERT_EQ(platform.messages.size(), refused ? 2u : 1u) << c.name;
        if (refused) {
            EXPECT_TRUE(platform.messages[1].text.startsWith("The entry was not deleted"))
                << c.name;
        }
        // The hook holds references to variables of this loop round, so it has to go before they
        // do. Destroying the windows makes the next round open a fresh one.
        platform.onMessageBox = nullptr;
        test::destroyAllWindows();
    }
}

TEST_F(AddressListWindow, DeleteThatCannotBeWrittenLeavesTheBook)
{
    const std::vector<AddressRecord> book = {person("Ann", "Able"), person("Bob", "Brown")};
    writeBook(Book::WhitePages, book);
    addr1* w = openList();
    // Another program replaces the book after it was shown.
    writeBook(Book::WhitePages, {book[1]});
    platform.answers.push_back(MessageResult::Yes);
    w->List2->setListIndex(1);
    w->Command3D4_Click(0);
    // The first message is the question, the second the refusal.
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_TRUE(platform.messages[1].text.startsWith("The entry was not deleted"));
    EXPECT_EQ(readBook(Book::WhitePages), bookOf({book[1]}));
    EXPECT_EQ(w->List2->ListCount(), 1) << "the list shows the book as it is now";
}

TEST_F(AddressListWindow, PhoneButtonsDialTheirNumber)
{
    writeBook(Book::WhitePages, {makeAddressRecord({"Ann", "Able", "", "", "", "", "  555-0101", "",
                                                    "555-0103 ", "   "})});
    addr1* w = openList();
    QStringList dialled;
    // The hook takes the place of real dialling and records the number each button hands over.
    w->onDial = [&](const QString& number) { dialled << number; };
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(w->Command1(i), Qt::LeftButton);
    // Four clicks give two calls: the empty work number and the fax number of blanks alone are not
    // dialled. Leading blanks are passed on, trailing ones are not.
    EXPECT_EQ(dialled, (QStringList{"  555-0101", "555-0103"}));
}

TEST_F(AddressListWindow, UnreadableBookIsReportedOnce)
{
    // A directory in the place of the file cannot be opened as a book. The list then behaves as
    // for an empty one, apart from the message.
    QDir().mkdir(bookPath(Book::WhitePages));
    addr1* w = openList();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains("not a plain file"));
    EXPECT_EQ(addressLines(w), QStringList{" No Records "});
    // Every activation reads the book again; the same problem is not shown again, so the
    // message box closing (which activates the window) cannot bring it back for ever.
    w->LoadAddressList(0);
    w->LoadAddressList(0);
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(AddressListWindow, ActivationReadsTheBookAgain)
{
    writeBook(Book::WhitePages, {person("Ann", "Able")});
    addr1* w = openList();
    EXPECT_EQ(w->List2->ListCount(), 1);
    // The filter is set to "A" so that the reload can be seen twice over: in the new entry, and in
    // the label going back to "All".
    w->Command3D1_Click(0);
    EXPECT_EQ(w->Label1->Caption(), "A");
    writeBook(Book::WhitePages, {person("Ann", "Able"), person("Bob", "Brown")});

    // Another window of the program takes the active state, then the list gets it back.
    w->Command3D2_Click();
    addr2* edit = editWindow();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(edit));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The handler of the activation does the reading, so pending events are run before the list is
    // looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->List2->ListCount(), 2);
    EXPECT_EQ(w->Label1->Caption(), "All");
    EXPECT_EQ(w->List2->ListIndex(), 0);
}

TEST_F(AddressListWindow, CloseUnloads)
{
    addr1* w = openList();
    w->Command3D5_Click();
    EXPECT_FALSE(app.forms.exists("addr1"));
}

} // namespace

namespace {

// This group starts from the bar window, so it uses the bar's fixture and finds the list among the
// open forms instead of opening it itself.
class AddressBookFromTheBar : public test::BarFixture
{
};

TEST_F(AddressBookFromTheBar, TheAddressBookButtonOpensTheListCentredAndModeless)
{
    place();
    click(12);
    auto* list = static_cast<addr1*>(app.forms.find("addr1"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isModal());
    // The list is loaded by the activation and not by opening the window, so the wait has to come
    // before the check of Label1.
    EXPECT_TRUE(QTest::qWaitForWindowActive(list));
    EXPECT_DOUBLE_EQ(list->Left(), 9600 / 2 - list->Width() / 2);
    EXPECT_DOUBLE_EQ(list->Top(), 7200 / 2 - list->Height() / 2);
    EXPECT_EQ(list->Label1->Caption(), "All") << "the activation has loaded the list";

    // A second click finds the open window.
    list->setLeft(0);
    click(12);
    EXPECT_EQ(app.forms.find("addr1"), list);
    EXPECT_DOUBLE_EQ(list->Left(), 9600 / 2 - list->Width() / 2);
}

} // namespace
