/*
 * Checks the list box: how rows are drawn when they are too long, how items are sorted, and how
 * the pick and the item data move with their items. Sorting is held against two references, Qt's
 * comparison without case and a list filled one item at a time, so adding many at once must give
 * the very same order. Most tests work on a form that is never shown; the drawing test shows it
 * and records the texts that are painted.
 */
#include "FakePlatform.h"
#include "TextRecorder.h"
#include "Windows.h"
#include "platform/forms/Form.h"
#include "platform/forms/Lists.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::forms;

namespace {

class ListBoxTest : public ::testing::Test
{
protected:
    test::FakePlatform platform;
    // The fixture holds a plain pointer and does not delete the form itself; that is left to
    // destroyAllWindows() in TearDown().
    Form* form = new Form(platform, QStringLiteral("TestForm"));
    void TearDown() override { test::destroyAllWindows(); }

    // Reads the items back through the list's own index, so the result is the order the list has
    // them in.
    static QStringList items(const ListBox* list)
    {
        QStringList all;
        for (int i = 0; i < list->ListCount(); ++i)
            all << list->List(i);
        return all;
    }
};

// Several entries differ only in case, which shows whether equal items keep the order they were
// added in. Others try an empty text, tabs, accented letters, letters with unusual case forms and
// characters that take two 16-bit units. The last entry must stay free of those wide characters,
// as a test below expects it to survive a filter.
const QStringList kMixed = {"banana", "Cherry", "apple", "Banana",   "APPLE",     "cherry",
                            "Date",   "",       "ápple", "Äpfel",    "straße",    "STRASSE",
                            "µ",      "Μ",      "zeta",  "Zeta\t|2", "zeta\t|10", "😀 smile",
                            "😁 grin", "a😀",     "A😁",    "İstanbul", "istanbul",  "ǅ",
                            "ǆ",      "a",      "A",     "ab",       "AB"};

TEST_F(ListBoxTest, AnEllipsisMarksOnlyWordsCutNotPaddingOrAHiddenColumn)
{
    form->Move(1500, 1500, 4500, 3000);
    auto* list = form->add<ListBox>(QStringLiteral("List1"), -1, {60, 60, 2220, 2000});
    const QString padded = QStringLiteral("Pat   Wainwright          \t|3");
    const QString tabs = QStringLiteral("Bob Smith\t\t|12");
    const QString longName = QStringLiteral("Maximiliane Hollingsworth-Fairweather\t|4");
    for (const QString& item : {padded, tabs, longName})
        list->AddItem(item);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_LT(list->fontMetrics().horizontalAdvance(padded), 300) << "the padding is cut";

    // A text counts as shown only when its ink meets the visible part of the list, so one that is
    // painted but wholly clipped away is left out.
    QStringList shown;
    for (const test::DrawnText& t : test::recordTexts(form))
        if (t.widget == list->viewport() && t.visible.intersects(t.ink.toAlignedRect()))
            shown << t.text;
    // Gives the first shown text with this beginning, or an empty string when there is none.
    const auto drawnStartingWith = [&shown](const QString& start) {
        for (const QString& s : shown)
            if (s.startsWith(start))
                return s;
        return QString();
    };
    EXPECT_FALSE(drawnStartingWith(QStringLiteral("Pat")).contains(QChar(0x2026)))
        << drawnStartingWith(QStringLiteral("Pat")).toStdString();
    EXPECT_FALSE(drawnStartingWith(QStringLiteral("Bob")).contains(QChar(0x2026)));
    const QString cut = drawnStartingWith(QStringLiteral("Maxim"));
    // The long name is cut within its words and so ends in the ellipsis, character 0x2026. For the
    // other two rows only padding or the part behind the tab is lost, which needs no mark.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << "words cut are marked: " << cut.toStdString();
    EXPECT_FALSE(cut.contains(QLatin1Char('|'))) << "and the hidden column is not shown";
    EXPECT_FALSE(shown.contains(QStringLiteral("|3"))) << "beyond the edge: not drawn";
    EXPECT_EQ(list->List(2), longName) << "the items themselves are as added";
}

TEST_F(ListBoxTest, SortsBeforeOrdersAsTheComparisonWithoutCase)
{
    // Runs through all ordered pairs, an item with itself included. There both sides must say
    // false, as a sort needs a strict order.
    for (const QString& a : kMixed) {
        for (const QString& b : kMixed) {
            EXPECT_EQ(sortsBefore(a, b), QString::compare(a, b, Qt::CaseInsensitive) < 0)
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST_F(ListBoxTest, AddingAllAtOncePutsEachWhereAddingOneByOneWould)
{
    // The first list is filled item by item and serves as the reference for the second, which
    // takes them all in one call.
    auto* one = form->add<ListBox>("List1", -1, {0, 0, 2000, 2000});
    auto* all = form->add<ListBox>("List2", -1, {0, 0, 2000, 2000});
    auto* wide = form->add<ListBox>("List3", -1, {0, 0, 2000, 2000});
    for (ListBox* l : {one, all, wide})
        l->setSorted(true);
    for (const QString& s : kMixed)
        one->AddItem(s);
    all->AddItems(kMixed);
    EXPECT_EQ(items(all), items(one));

    // Without characters beyond 16 bits the items are compared by folded keys.
    QStringList narrow;
    // QString holds 16-bit units, and the faces in the table are stored as pairs beginning with
    // 0xD83D. Leaving out items with that unit leaves only characters of a single unit.
    for (const QString& s : kMixed)
        if (!s.contains(QChar(0xD83D)))
            narrow << s;
    wide->AddItems(narrow);
    auto* check = form->add<ListBox>("List4", -1, {0, 0, 2000, 2000});
    check->setSorted(true);
    for (const QString& s : narrow)
        check->AddItem(s);
    EXPECT_EQ(items(wide), items(check));
    // After adding many, NewIndex() is the place of the last item handed in, not the last row:
    // here the row where "AB" was sorted in.
    EXPECT_EQ(wide->List(wide->NewIndex()), narrow.last());

    // Into a list that holds items already, each goes after the equal ones there.
    all->AddItems({"apple", "BANANA"});
    // The new item lands behind "banana" and "Banana", which are equal to it without case, and
    // NewIndex() points there.
    EXPECT_EQ(all->List(all->NewIndex()), "BANANA");
    one->AddItem("apple");
    one->AddItem("BANANA");
    EXPECT_EQ(items(all), items(one));
}

TEST_F(ListBoxTest, APlainListTakesThemInTheirOrder)
{
    auto* list = form->add<ListBox>("List1", -1, {0, 0, 2000, 2000});
    list->AddItem("first");
    list->AddItems({"c", "A", "b"});
    EXPECT_EQ(items(list), (QStringList{"first", "c", "A", "b"}));
    // The list held one item, so the three new ones take rows 1 to 3, and the last of them is at
    // 3.
    EXPECT_EQ(list->NewIndex(), 3);
    // An empty batch changes nothing and must not fail.
    list->AddItems({});
    EXPECT_EQ(list->ListCount(), 4);
}

TEST_F(ListBoxTest, ManyItemsKeepThePickAndTheirData)
{
    auto* list = form->add<ListBox>("List1", -1, {0, 0, 2000, 2000});
    list->setSorted(true);
    QStringList many;
    // 7919 and 20000 have no common factor, so each number from 0 to 19999 comes up exactly once,
    // but scattered: 0, 7919, 15838, 3757 and so on. Padding to five digits makes the order of the
    // texts the order of the numbers.
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("Name %1").arg((i * 7919) % 20000, 5, 10, QLatin1Char('0'));
    int clicks = 0;
    // Set before the items are added, so that a click raised by adding would be counted.
    list->onClick = [&] { ++clicks; };
    list->AddItems(many);
    EXPECT_EQ(list->ListCount(), 20000);
    EXPECT_EQ(list->List(0), "Name 00000");
    EXPECT_EQ(list->List(19999), "Name 19999");
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(clicks, 0) << "adding picks nothing";
    list->setListIndex(5);
    list->setItemData(5, 42);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->Text(), "Name 00005");
    // Taking away row 0 moves the picked item from 5 to 4. Its data, 42, must move along, and the
    // click count stays at 1 because the same item is still picked.
    list->RemoveItem(0);
    EXPECT_EQ(list->ListIndex(), 4);
    EXPECT_EQ(list->ItemData(4), 42);
    EXPECT_EQ(clicks, 1) << "the pick moving with its item is no click";
    list->Clear();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->ListIndex(), -1);
}

} // namespace
