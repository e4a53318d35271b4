/*
 * Follows a phone number from the address book files through the address list into the dialer and
 * out to the fake modem. The books and the COM setting are prepared first, then the bar opens the
 * list, whose phone button shows the dialer; the action registered beforehand dials and presses
 * Talk.
 */
#include "BarFixture.h"
#include "addressbook/AddressBook.h"
#include "addressbook/AddressRecord.h"
#include "addressbook/addr1.h"
#include "addressbook/addr3.h"
#include "platform/forms/Controls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

class AddressBookButton : public test::BarFixture
{
};

TEST_F(AddressBookButton, APhoneButtonOfTheListDialsItsNumberThroughTheDialer)
{
    const AddressRecord entry =
        makeAddressRecord({"Ada", "Lovelace", "", "", "", "", "555-1234", "", "", ""});
    // The same record goes into both books, so the result does not depend on which one the list
    // shows.
    for (Book book : {Book::YellowPages, Book::WhitePages}) {
        QFile f(QDir(platform.programDir).filePath(bookFileName(book)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(entry.bytes.data(), AddressRecord::kSize);
    }
    shared.ComPort = QStringLiteral("COM2");
    place();
    click(12);
    auto* list = static_cast<addr1*>(app.forms.find(QStringLiteral("addr1")));
    ASSERT_NE(list, nullptr) << "the button opens the address list";
    // The record may appear after the list opens, and pressing the phone button before that would
    // not test this number.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Label3->Caption() == "555-1234"; }));

    QString numberShown;
    // Registered before the click below, because the checks after that click expect the dialer to
    // have come and gone already.
    test::whenModal<addr3>([&](addr3* dialer) {
        numberShown = dialer->Text1->Text();
        dialer->Command3D1->click();
        // Talk once the modem has the command.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialer->Command1(1)->Enabled(); }));
        dialer->Command1(1)->click();
    });
    QTest::mouseClick(list->Command1(0), Qt::LeftButton);

    EXPECT_EQ(numberShown, "555-1234");
    ASSERT_EQ(platform.serialWrites.size(), 1u);
    EXPECT_EQ(platform.serialWrites[0].port, 2);
    EXPECT_EQ(platform.serialWrites[0].bytes, QByteArray("ATDT555-1234\r"));
    EXPECT_EQ(platform.serialCloses, std::vector<int>{2}) << "Talk let go of the modem";
    EXPECT_FALSE(app.forms.exists(QStringLiteral("addr3")));
    EXPECT_TRUE(app.forms.exists(QStringLiteral("addr1"))) << "the list stays open";
}

} // namespace
