#pragma once

#include "AppFixture.h"
#include "addressbook/AddressBook.h"
#include "addressbook/AddressRecord.h"
#include "addressbook/addr1.h"
#include "addressbook/addr2.h"
#include "foundation/Placement.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"
#include "platform/forms/ScrollBars.h"
#include "platform/forms/ThreeD.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kestrel::test {

// An entry with a name, a street and a home phone that tell it apart.
inline AddressRecord person(const QString& first, const QString& last,
                            const QString& home = QString())
{
    return makeAddressRecord({first, last, QStringLiteral("1 %1 Street").arg(last),
                              QStringLiteral("Springfield"), QStringLiteral("IL"),
                              QStringLiteral("62701"), home});
}

inline QByteArray bytesOf(const AddressRecord& r)
{
    return QByteArray(r.bytes.data(), AddressRecord::kSize);
}

inline QByteArray bookOf(const std::vector<AddressRecord>& records)
{
    QByteArray b;
    for (const AddressRecord& r : records)
        b += bytesOf(r);
    return b;
}

// The program around the address book: book files in the fake program directory and the list
// window opened as the bar opens it.
class AddressBookFixture : public AppFixture
{
protected:
    QString bookPath(Book book) const
    {
        return QDir(platform.programDir).filePath(bookFileName(book));
    }
    void writeBook(Book book, const QByteArray& content)
    {
        QFile f(bookPath(book));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(content), content.size());
    }
    void writeBook(Book book, const std::vector<AddressRecord>& records)
    {
        writeBook(book, bookOf(records));
    }
    QByteArray readBook(Book book) const
    {
        QFile f(bookPath(book));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Opens the list window as the bar does and waits for its first activation to fill it.
    addr1* openList()
    {
        auto* list = app.forms.load<addr1>(app);
        PlaceForm(app, *list);
        list->showModeless();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list));
        QCoreApplication::processEvents();
        return list;
    }

    static QStringList entries(const addr1* list)
    {
        QStringList items;
        for (int i = 0; i < list->List2->ListCount(); ++i)
            items << list->List2->List(i);
        return items;
    }
    static QStringList addressLines(const addr1* list)
    {
        QStringList items;
        for (int i = 0; i < list->List1->ListCount(); ++i)
            items << list->List1->List(i);
        return items;
    }

    addr2* editWindow() const
    {
        return static_cast<addr2*>(app.forms.find(QString::fromLatin1(addr2::kFormName)));
    }
};

} // namespace kestrel::test
