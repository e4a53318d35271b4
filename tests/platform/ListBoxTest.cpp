#include "FakePlatform.h"
#include "Windows.h"
#include "platform/forms/Form.h"
#include "platform/forms/Lists.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::forms;

namespace {

class ListBoxTest : public ::testing::Test
{
protected:
    test::FakePlatform platform;
    Form* form = new Form(platform, QStringLiteral("TestForm"));
    void TearDown() override { test::destroyAllWindows(); }

    static QStringList items(const ListBox* list)
    {
        QStringList all;
        for (int i = 0; i < list->ListCount(); ++i)
            all << list->List(i);
        return all;
    }
};

const QStringList kMixed = {"banana", "Cherry", "apple", "Banana",   "APPLE",     "cherry",
                            "Date",   "",       "ápple", "Äpfel",    "straße",    "STRASSE",
                            "µ",      "Μ",      "zeta",  "Zeta\t|2", "zeta\t|10", "😀 smile",
                            "😁 grin", "a😀",     "A😁",    "İstanbul", "istanbul",  "ǅ",
                            "ǆ",      "a",      "A",     "ab",       "AB"};

TEST_F(ListBoxTest, SortsBeforeOrdersAsTheComparisonWithoutCase)
{
    for (const QString& a : kMixed) {
        for (const QString& b : kMixed) {
            EXPECT_EQ(sortsBefore(a, b), QString::compare(a, b, Qt::CaseInsensitive) < 0)
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST_F(ListBoxTest, AddingAllAtOncePutsEachWhereAddingOneByOneWould)
{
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
    for (const QString& s : kMixed)
        if (!s.contains(QChar(0xD83D)))
            narrow << s;
    wide->AddItems(narrow);
    auto* check = form->add<ListBox>("List4", -1, {0, 0, 2000, 2000});
    check->setSorted(true);
    for (const QString& s : narrow)
        check->AddItem(s);
    EXPECT_EQ(items(wide), items(check));
    EXPECT_EQ(wide->List(wide->NewIndex()), narrow.last());

    // Into a list that holds items already, each goes after the equal ones there.
    all->AddItems({"apple", "BANANA"});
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
    EXPECT_EQ(list->NewIndex(), 3);
    list->AddItems({});
    EXPECT_EQ(list->ListCount(), 4);
}

TEST_F(ListBoxTest, ManyItemsKeepThePickAndTheirData)
{
    auto* list = form->add<ListBox>("List1", -1, {0, 0, 2000, 2000});
    list->setSorted(true);
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("Name %1").arg((i * 7919) % 20000, 5, 10, QLatin1Char('0'));
    int clicks = 0;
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
    list->RemoveItem(0);
    EXPECT_EQ(list->ListIndex(), 4);
    EXPECT_EQ(list->ItemData(4), 42);
    EXPECT_EQ(clicks, 1) << "the pick moving with its item is no click";
    list->Clear();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->ListIndex(), -1);
}

} // namespace
