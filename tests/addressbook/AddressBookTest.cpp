/*
 * Drives the address book's file functions against real files and checks the bytes they leave on
 * disk. The BookFiles fixture gives each test its own temporary folder and a Shared whose
 * YellowPagesShown flag picks the book; a typical test writes a book, reads it into Shared's
 * table, changes the file through one function and compares the result with bytes built by the
 * helpers. A book is a plain run of 190-byte records numbered from 1, and its length alone tells
 * how many there are. Refusals and interrupted writes run in forked children, which give up their
 * rights, run under a file size limit or are killed while the parent looks at the folder.
 */
#include "addressbook/AddressBook.h"

#include "FileAge.h"
#include "addressbook/AddressRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrel;

namespace {

// Street, state, zip and phone are the same for each entry, so two entries differ by the names and
// the city alone. Tests that look an entry up by its content need distinct names for that reason.
AddressRecord entry(const QString& first, const QString& last, const QString& city = {})
{
    return makeAddressRecord({first, last, QStringLiteral("1 Main St"), city, QStringLiteral("NY"),
                              QStringLiteral("10001"), QStringLiteral("555-0100")});
}

// Takes the size explicitly because a record is a fixed block that may hold any byte, zero
// included; a length found by searching for a terminator would cut it short.
QByteArray bytesOf(const AddressRecord& r)
{
    return QByteArray(r.bytes.data(), AddressRecord::kSize);
}

// Joins the records with no header and no separator, which is the whole file format: record k
// starts at byte (k - 1) * 190.
QByteArray bookOf(const std::vector<AddressRecord>& records)
{
    QByteArray b;
    for (const AddressRecord& r : records)
        b += bytesOf(r);
    return b;
}

// Distinct entries with a few byte values of the upper half in them.
std::vector<AddressRecord> someEntries(int n)
{
    // The running number makes each entry unique, so a record that is lost, doubled or out of
    // order shows up in a byte comparison.
    std::vector<AddressRecord> v;
    for (int i = 0; i < n; ++i)
        v.push_back(entry(QStringLiteral("First%1").arg(i), QString::fromUtf8("Müller%1").arg(i),
                          QString::fromUtf8("Curaçao")));
    return v;
}

// The folder, the shared state and the last outcome are built anew for each test, so no book
// carries over from one test to the next. Within one test they do carry over: the table keeps what
// the last readBook put there even when the file changes afterwards.
class BookFiles : public ::testing::Test
{
protected:
    QString folder() const { return m_dir.path(); }
    QString path(Book b) const { return m_dir.filePath(bookFileName(b)); }
    // Replaces the whole file behind the back of the tested code, as another program would. A
    // failed ASSERT in here ends only this helper; the test that called it goes on.
    void write(Book b, const QByteArray& content)
    {
        QFile f(path(b));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(content), content.size());
    }
    // Gives an empty array both for an empty book and for one that cannot be opened, so a test
    // that cares about the difference must also ask whether the file exists.
    QByteArray read(Book b) const
    {
        QFile f(path(b));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Files in the folder besides the two books: what a failed or broken write left behind.
    QStringList leftovers() const
    {
        // Hidden and System widen the listing to dot files, pipes and broken links, so a scrap of
        // an unusual kind is not overlooked.
        QStringList names = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden | QDir::System);
        names.removeAll(bookFileName(Book::YellowPages));
        names.removeAll(bookFileName(Book::WhitePages));
        return names;
    }
    // Deletes record k of the book on show, the entry the list showed there.
    BookOutcome deleteShown(int k) const
    {
        // The entry comes from the table as last read, not from the file, because the delete
        // compares the two. A k outside the table passes a default record instead of indexing out
        // of bounds, so that DeleteRecord itself gets to refuse the number.
        const AddressRecord shown = k >= 0 && std::size_t(k) < m_shared.AddressTable.size()
                                        ? m_shared.AddressTable[std::size_t(k)]
                                        : AddressRecord();
        return DeleteRecord(folder(), bookOnShow(m_shared), k, shown);
    }
    void readBook(Book b)
    {
        // The flag has to be set before the read, since ReadBook is given no book and takes the
        // one Shared has on show.
        m_shared.YellowPagesShown = b == Book::YellowPages;
        m_lastRead = ReadBook(m_shared, folder());
    }

    QTemporaryDir m_dir;
    // Record k of the book sits at AddressTable[k]. Index 0 is a scratch record, so the table
    // holds one element more than AddressCount, and an empty book still has a table of size 1.
    Shared m_shared;
    BookOutcome m_lastRead;
};

TEST(RecordCount, RoundsToNearestWithHalvesToEven)
{
    // The ties decide the rule: 95 / 190 is 0.5 and gives 0, 285 / 190 is 1.5 and gives 2, 475 /
    // 190 is 2.5 and gives 2, 665 / 190 is 3.5 and gives 4. Rounding halves up would give 1 and 3
    // for the first and third. The last case, 32767.5, gives 32768, so the count itself is not
    // capped at what a book can hold.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 0},
                                                           {94, 0},
                                                           {95, 0},
                                                           {96, 1},
                                                           {190, 1},
                                                           {284, 1},
                                                           {285, 2},
                                                           {380, 2},
                                                           {475, 2},
                                                           {476, 3},
                                                           {665, 4},
                                                           {855, 4},
                                                           {32767LL * 190, 32767},
                                                           {32768LL * 190 - 95, 32768}};
    for (const auto& [length, count] : cases)
        EXPECT_EQ(recordCount(length), count) << length << " bytes";
}

TEST_F(BookFiles, CountsAndReadsRecordsBySize)
{
    const std::vector<AddressRecord> three = someEntries(3);
    const QByteArray full = bookOf(three);
    struct Case
    {
        int length;
        int count;
    };
    // 285 bytes give two records, the second with 95 stored bytes and 95 spaces. 475 bytes also
    // give two, and the 95 bytes after them belong to no record that is shown.
    for (const Case c : {Case{0, 0}, Case{95, 0}, Case{285, 2}, Case{380, 2}, Case{475, 2}}) {
        write(Book::WhitePages, full.left(c.length));
        readBook(Book::WhitePages);
        EXPECT_TRUE(m_lastRead.ok()) << c.length;
        ASSERT_EQ(m_shared.AddressCount, c.count) << c.length;
        // An ASSERT, because the loop below indexes the table up to the count and would run past
        // its end if the size were wrong.
        ASSERT_EQ(m_shared.AddressTable.size(), std::size_t(c.count) + 1) << c.length;
        EXPECT_EQ(bytesOf(m_shared.AddressTable[0]), QByteArray(190, ' '));
        for (int k = 1; k <= c.count; ++k) {
            // A record cut short by the end of the file reads with spaces for what is missing.
            const QByteArray stored = full.mid((k - 1) * 190, 190).left(c.length - (k - 1) * 190);
            EXPECT_EQ(bytesOf(m_shared.AddressTable[std::size_t(k)]),
                      stored + QByteArray(190 - stored.size(), ' '))
                << c.length << " bytes, record " << k;
        }
    }
}

TEST_F(BookFiles, MissingBookIsEmptyAndEachBookHasItsFile)
{
    // Nothing has been written yet, so this read meets a missing file and must report success with
    // no entries rather than a problem.
    readBook(Book::YellowPages);
    EXPECT_TRUE(m_lastRead.ok());
    EXPECT_EQ(m_shared.AddressCount, 0);
    EXPECT_EQ(m_shared.AddressTable.size(), 1u);

    write(Book::YellowPages, bookOf(someEntries(2)));
    write(Book::WhitePages, bookOf(someEntries(5)));
    readBook(Book::YellowPages);
    EXPECT_EQ(m_shared.AddressCount, 2);
    readBook(Book::WhitePages);
    EXPECT_EQ(m_shared.AddressCount, 5);
    EXPECT_EQ(bookFileName(Book::YellowPages), "address.yel");
    EXPECT_EQ(bookFileName(Book::WhitePages), "address.whi");
}

TEST_F(BookFiles, OpeningABookMakesItEmpty)
{
    // The permissions of a new file depend on the umask, so it is fixed here: 0666 without 022 is
    // the 0644 expected below. It belongs to the whole process and is put back after the loop, or
    // later tests would inherit it.
    const mode_t mask = ::umask(022);
    const struct
    {
        const char* name;
        std::function<void()> open;
    } openings[] = {
        {"read", [&] { readBook(Book::WhitePages); }},
        {"read one record",
         [&] {
             m_shared.YellowPagesShown = false;
             // Reading record 1 of an empty book has to fail, yet the file must have been made all
             // the same, which the checks after the call look for.
             EXPECT_FALSE(ReadRecord(m_shared, folder(), 1).ok()) << "there is none";
         }},
    };
    for (const auto& o : openings) {
        // Each way of opening starts without the file; otherwise the second would find the one the
        // first had made and prove nothing.
        QFile::remove(path(Book::WhitePages));
        o.open();
        const QFileInfo made(path(Book::WhitePages));
        EXPECT_TRUE(made.isFile()) << o.name;
        EXPECT_EQ(made.size(), 0) << o.name;
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(made.filePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << o.name << ": as any new file of the user's";
        EXPECT_FALSE(QFileInfo::exists(path(Book::YellowPages))) << "only the book opened";
        EXPECT_EQ(leftovers(), QStringList()) << o.name;
    }
    ::umask(mask);

    // A link that leads nowhere is no book, and nothing is made where it leads.
    QFile::remove(path(Book::WhitePages));
    // The folder "gone" does not exist either, so the link's target could not be made without
    // making its folder first.
    const QString nowhere = m_dir.filePath(QStringLiteral("gone/book"));
    ASSERT_TRUE(QFile::link(nowhere, path(Book::WhitePages)));
    readBook(Book::WhitePages);
    EXPECT_TRUE(m_lastRead.ok());
    EXPECT_EQ(m_shared.AddressCount, 0);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(BookFiles, ABookInAFolderThisUserMayNotWriteIsEmptyAndStaysUnmade)
{
    // Run by another user (nobody), to whom the folder is read-only whoever runs the test.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    // The change of user cannot be undone, so it happens in a child. The child reports by exit
    // code and leaves through _exit, which skips the destructors; a normal exit path could remove
    // the temporary folder the parent still needs. Code 10 means the user could not be changed, 11
    // that the folder is writable, 1 that the read went wrong and 2 that the append gave no
    // reason.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to go first: once setuid has given up root, the process may no longer
        // change its group.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        if (::access(QFile::encodeName(folder()).constData(), W_OK) == 0)
            ::_exit(11); // the folder is this user's own: nothing to show here
        Shared shared;
        if (!ReadBook(shared, folder()).ok() || shared.AddressCount != 0)
            ::_exit(1);
        // Reading an unmakeable book is no error, but adding to it must give the user a reason.
        if (AppendRecord(folder(), Book::WhitePages, entry("Ann", "Able")).problem.isEmpty())
            ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS means something only after a normal exit, so a child ended by a signal has to
    // fail the test here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 11)
        GTEST_SKIP() << "the folder is writable to this user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(QFileInfo::exists(path(Book::WhitePages)));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(BookFiles, ABookThisUserMayNotWriteIsNotReplaced)
{
    // The folder lets everyone replace files in it; the book itself is read-only to its user
    // (nobody, whoever runs the test).
    const QByteArray book = bookOf(someEntries(2));
    write(Book::WhitePages, book);
    // With the folder open to everyone, a temporary file could be made and renamed over the book
    // whatever the book's own mode says. A refusal can therefore come only from a check of the
    // book itself.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    if (::getuid() == 0) {
        // The book must belong to the user the child becomes, so that it is its own mode, 0444,
        // that denies the write and not a foreign owner.
        ASSERT_EQ(::chown(QFile::encodeName(path(Book::WhitePages)).constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path(Book::WhitePages)).constData(), 0444), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        // A fresh Shared must have the White Pages on show here, since the child sets no flag and
        // expects the two entries written there.
        Shared shared;
        if (!ReadBook(shared, folder()).ok() || shared.AddressCount != 2)
            ::_exit(1);
        const BookOutcome a = AppendRecord(folder(), Book::WhitePages, entry("Ann", "Able"));
        // Passes record 1 just as it was read, so the delete cannot be refused for a mismatch and
        // only the permission is left as the reason.
        const BookOutcome d = DeleteRecord(folder(), Book::WhitePages, 1, shared.AddressTable[1]);
        const QString denied = QStringLiteral("cannot be written: Permission denied.");
        ::_exit(a.problem.endsWith(denied) && d.problem.endsWith(denied) ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(Book::WhitePages), book);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(BookFiles, DeleteKeepsTheOthersInOrder)
{
    struct Case
    {
        const char* name;
        int count;
        int k;
    };
    // The case "only" comes last on purpose: the size check after the loop looks at the file it
    // leaves, which must exist with 0 bytes.
    for (const Case c :
         {Case{"first", 4, 1}, Case{"last", 4, 4}, Case{"middle", 4, 2}, Case{"only", 1, 1}}) {
        std::vector<AddressRecord> book = someEntries(c.count);
        write(Book::YellowPages, bookOf(book));
        readBook(Book::YellowPages);
        const BookOutcome outcome = deleteShown(c.k);
        EXPECT_TRUE(outcome.ok()) << c.name << ": " << outcome.problem.toStdString();
        // Records count from 1 and the vector from 0, hence k - 1: deleting record 2 of four
        // leaves elements 0, 2 and 3.
        book.erase(book.begin() + (c.k - 1));
        EXPECT_EQ(read(Book::YellowPages), bookOf(book)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(path(Book::YellowPages))) << c.name;
        EXPECT_EQ(leftovers(), QStringList()) << c.name;
    }
    EXPECT_EQ(QFileInfo(path(Book::YellowPages)).size(), 0);
}

TEST_F(BookFiles, DeleteCompletesARecordCutShort)
{
    // 285 bytes show two entries; after deleting the first the second is still shown.
    const QByteArray full = bookOf(someEntries(2));
    write(Book::WhitePages, full.left(285));
    readBook(Book::WhitePages);
    ASSERT_TRUE(deleteShown(1).ok());
    // The 95 spaces matter. Without them the file would be 95 bytes long, which counts as no
    // record, and the entry still on show would vanish at the next read.
    EXPECT_EQ(read(Book::WhitePages), full.mid(190, 95) + QByteArray(95, ' '));

    // Deleting the record cut short leaves the whole ones.
    write(Book::WhitePages, full.left(285));
    readBook(Book::WhitePages);
    // The record on show is the stored half filled up with spaces, so the comparison before the
    // delete must fill up the file's half in the same way to find them equal.
    ASSERT_TRUE(deleteShown(2).ok());
    EXPECT_EQ(read(Book::WhitePages), full.left(190));
}

TEST_F(BookFiles, ReplacingKeepsTheModeAndALinkToTheBook)
{
    const std::vector<AddressRecord> book = someEntries(3);
    // The user keeps the Yellow Pages elsewhere and links to them.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("my-yellow-pages");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bookOf(book));
    }
    // A write that renames a new file over the book's path would turn this link into a plain file
    // and leave the target with the old entries; the checks after the loop look at both ends.
    ASSERT_TRUE(QFile::link(target, path(Book::YellowPages)));
    write(Book::WhitePages, bookOf(book));
    // 0640 differs from the 0644 a new file gets under a common umask, so a replacement that did
    // not copy the old mode would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(path(Book::WhitePages)).constData(), 0640), 0);

    for (const Book b : {Book::YellowPages, Book::WhitePages}) {
        readBook(b);
        // Deleting record 2 and appending the same entry replaces the file twice and moves the
        // entry to the end: 0, 1, 2 becomes 0, 2, 1.
        ASSERT_TRUE(deleteShown(2).ok());
        ASSERT_TRUE(AppendRecord(folder(), b, book[1]).ok());
        EXPECT_EQ(read(b), bookOf({book[0], book[2], book[1]}));
    }
    EXPECT_TRUE(QFileInfo(path(Book::YellowPages)).isSymLink());
    QFile linked(target);
    ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
    EXPECT_EQ(linked.readAll(), bookOf({book[0], book[2], book[1]}));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path(Book::WhitePages)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(BookFiles, DeleteRefusesWhenTheFileNoLongerHoldsTheEntryShown)
{
    const std::vector<AddressRecord> book = someEntries(3);
    write(Book::WhitePages, bookOf(book));
    readBook(Book::WhitePages);
    // Another program takes the first entry out after the list was read.
    write(Book::WhitePages, bookOf({book[1], book[2]}));
    // The table still says record 2 is book[1], but the file now has book[2] there. Going by the
    // number alone would delete an entry the user never chose.
    const BookOutcome outcome = deleteShown(2);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(read(Book::WhitePages), bookOf({book[1], book[2]}));
    // The table was not read again and still holds three entries, so index 0 passes the scratch
    // record and index 4, past the end, a default one. Both numbers must be refused.
    EXPECT_FALSE(deleteShown(0).ok());
    EXPECT_FALSE(deleteShown(4).ok());
    EXPECT_FALSE(DeleteRecord(folder(), Book::WhitePages, 3, AddressRecord()).ok())
        << "a blank entry beyond the book is no entry of it";
    EXPECT_EQ(read(Book::WhitePages), bookOf({book[1], book[2]}));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(BookFiles, OverwriteKeepsTheOtherRecordsByteForByte)
{
    // Every byte value appears in the other records.
    QByteArray book(190 * 5, '\0');
    // 31 and 256 share no factor, so 256 bytes in a row take each value once. The two records
    // before the overwritten one are 380 bytes long and so hold all the values, zero bytes and
    // line ends included.
    for (int i = 0; i < book.size(); ++i)
        book[i] = char((i * 31 + 7) % 256);
    write(Book::YellowPages, book);
    const AddressRecord replacement = entry(QStringLiteral("New"), QStringLiteral("Person"));
    ASSERT_TRUE(OverwriteRecord(folder(), Book::YellowPages, 3, replacement).ok());
    QByteArray expected = book;
    // Record 3 begins at (3 - 1) * 190 = 380; the bytes on either side must stay as they were.
    expected.replace(380, 190, bytesOf(replacement));
    EXPECT_EQ(read(Book::YellowPages), expected);

    // Past the end the book grows; the records between are blank.
    ASSERT_TRUE(OverwriteRecord(folder(), Book::YellowPages, 8, replacement).ok());
    EXPECT_EQ(read(Book::YellowPages), expected + QByteArray(190 * 2, ' ') + bytesOf(replacement));
    EXPECT_FALSE(OverwriteRecord(folder(), Book::YellowPages, 0, replacement).ok());
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(BookFiles, AppendGoesAfterTheLastCountedRecord)
{
    const AddressRecord a = entry(QStringLiteral("Ann"), QStringLiteral("Able"));
    ASSERT_TRUE(AppendRecord(folder(), Book::WhitePages, a).ok());
    EXPECT_EQ(read(Book::WhitePages), bytesOf(a));
    // The other book must get nothing; read gives the same empty array if its file was never made.
    EXPECT_EQ(read(Book::YellowPages), QByteArray());
    ASSERT_TRUE(AppendRecord(folder(), Book::WhitePages, a).ok());
    EXPECT_EQ(read(Book::WhitePages), bytesOf(a) + bytesOf(a));

    // 285 bytes count as two records: the new one is the third, the second completed with
    // spaces as it was shown.
    const QByteArray full = bookOf(someEntries(2));
    write(Book::YellowPages, full.left(285));
    ASSERT_TRUE(AppendRecord(folder(), Book::YellowPages, a).ok());
    // 285 + 95 + 190 is 570 bytes, exactly three records. Written straight after byte 285, the new
    // entry would straddle the second and third records and spoil both.
    EXPECT_EQ(read(Book::YellowPages), full.left(285) + QByteArray(95, ' ') + bytesOf(a));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(BookFiles, AppendAtTheLimitIsRefused)
{
    const AddressRecord a = entry(QStringLiteral("Ann"), QStringLiteral("Able"));
    // One record short of the limit, so the first append fills the last free number and the second
    // is the first that must be refused.
    QByteArray nearlyFull(190LL * (kMaxAddressCount - 1), ' ');
    write(Book::WhitePages, nearlyFull);
    ASSERT_TRUE(AppendRecord(folder(), Book::WhitePages, a).ok());
    EXPECT_EQ(QFileInfo(path(Book::WhitePages)).size(), 190LL * kMaxAddressCount);

    const BookOutcome refused = AppendRecord(folder(), Book::WhitePages, a);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.problem.contains(QStringLiteral("32767"))) << refused.problem.toStdString();
    EXPECT_EQ(QFileInfo(path(Book::WhitePages)).size(), 190LL * kMaxAddressCount);
    // The last record is still the one from the accepted append, so the refused one neither
    // replaced it nor was written elsewhere at the end.
    EXPECT_EQ(read(Book::WhitePages).right(190), bytesOf(a));
}

TEST_F(BookFiles, AppendToABookBeyondTheLimitGivesItsRealCount)
{
    // Written by something else: more records than a book can number.
    {
        QFile f(path(Book::YellowPages));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without writing any records, and the length is all
        // the count depends on.
        ASSERT_TRUE(f.resize(190LL * 40000));
    }
    const BookOutcome refused = AppendRecord(folder(), Book::YellowPages,
                                             entry(QStringLiteral("Ann"), QStringLiteral("Able")));
    EXPECT_FALSE(refused.ok());
    // The space in front keeps a longer number that merely ends in these digits from matching. The
    // message has to name what the file holds, not a count cut down to the limit.
    EXPECT_TRUE(refused.problem.contains(QStringLiteral(" 40000 entries")))
        << refused.problem.toStdString();
    EXPECT_TRUE(refused.problem.contains(QStringLiteral("32767"))) << "what a book can hold";
    EXPECT_EQ(QFileInfo(path(Book::YellowPages)).size(), 190LL * 40000);
}

TEST_F(BookFiles, ReadRecordFillsTheScratchRecord)
{
    const std::vector<AddressRecord> book = someEntries(3);
    write(Book::YellowPages, bookOf(book));
    m_shared.YellowPagesShown = true;
    // Record 2 is book[1] and goes to index 0 of the table. No whole-book read comes before it, so
    // the call must work on a table nobody has filled.
    ASSERT_TRUE(ReadRecord(m_shared, folder(), 2).ok());
    EXPECT_EQ(m_shared.AddressTable[0], book[1]);
    EXPECT_FALSE(ReadRecord(m_shared, folder(), 4).ok());
    EXPECT_FALSE(ReadRecord(m_shared, folder(), 0).ok());
}

TEST_F(BookFiles, EditedEntryFindsItsOwnRecord)
{
    std::vector<AddressRecord> book = someEntries(5);
    const AddressRecord edited = entry(QStringLiteral("Edited"), QStringLiteral("Entry"));

    // Unchanged book: in place.
    write(Book::WhitePages, bookOf(book));
    // The number 4 and the entry as it was before editing are passed in all three steps below;
    // only the file changes between them. The number is thus no more than a hint, and the old
    // content decides which record is replaced.
    EditOutcome saved = saveEditedRecord(folder(), Book::WhitePages, 4, book[3], edited);
    EXPECT_TRUE(saved.outcome.ok());
    EXPECT_EQ(saved.saved, EditSaved::InPlace);
    EXPECT_EQ(read(Book::WhitePages), bookOf({book[0], book[1], book[2], edited, book[4]}));

    // An entry before it was deleted while it was edited: it is now record 3, and record 4
    // (the entry after it) stays.
    write(Book::WhitePages, bookOf({book[0], book[2], book[3], book[4]}));
    // Record 4 is now book[4], so trusting the number would overwrite a different entry; the match
    // is found at record 3.
    saved = saveEditedRecord(folder(), Book::WhitePages, 4, book[3], edited);
    EXPECT_TRUE(saved.outcome.ok());
    EXPECT_EQ(saved.saved, EditSaved::InPlace);
    EXPECT_EQ(read(Book::WhitePages), bookOf({book[0], book[2], edited, book[4]}));

    // The entry itself was deleted: the edit is added, nothing else replaced.
    write(Book::WhitePages, bookOf({book[0], book[1], book[2], book[4]}));
    // No record equals the old entry any more. The edit goes to the end, and AsNewEntry lets the
    // caller tell this apart from a save in place.
    saved = saveEditedRecord(folder(), Book::WhitePages, 4, book[3], edited);
    EXPECT_TRUE(saved.outcome.ok());
    EXPECT_EQ(saved.saved, EditSaved::AsNewEntry);
    EXPECT_EQ(read(Book::WhitePages), bookOf({book[0], book[1], book[2], book[4], edited}));
    EXPECT_EQ(leftovers(), QStringList());
}

// Files that are no book: each reads as an empty book with a reason, without blocking, and
// nothing is written into or over them.
TEST_F(BookFiles, HostileBookFiles)
{
    const QString yel = path(Book::YellowPages);
    struct Case
    {
        const char* name;
        std::function<void()> make;
    };
    // A plain open of the pipe for reading would wait for a writer that never comes, and /dev/zero
    // never reaches an end, so reading until the end of file would not return.
    const Case cases[] = {
        {"folder", [&] { QDir().mkdir(yel); }},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(yel).constData(), 0600), 0); }},
        {"link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), yel)); }},
    };
    const AddressRecord a = entry(QStringLiteral("Ann"), QStringLiteral("Able"));
    for (const Case& c : cases) {
        c.make();
        const QFileInfo before(yel);
        readBook(Book::YellowPages);
        EXPECT_FALSE(m_lastRead.ok()) << c.name;
        EXPECT_EQ(m_shared.AddressCount, 0) << c.name;
        EXPECT_EQ(m_shared.AddressTable.size(), 1u) << c.name;

        EXPECT_FALSE(AppendRecord(folder(), Book::YellowPages, a).ok()) << c.name;
        EXPECT_FALSE(OverwriteRecord(folder(), Book::YellowPages, 1, a).ok()) << c.name;
        EXPECT_FALSE(saveEditedRecord(folder(), Book::YellowPages, 1, a, a).outcome.ok()) << c.name;
        const QFileInfo after(yel);
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.name;
        EXPECT_EQ(after.isDir(), before.isDir()) << c.name;
        EXPECT_EQ(leftovers(), QStringList()) << c.name;
        // The path must be free before the next case makes its own thing there. The first call
        // removes a folder; the second removes a pipe or a link, and of a link only the link
        // itself.
        QDir(yel).removeRecursively();
        QFile::remove(yel);
    }
}

TEST_F(BookFiles, HugeBookShowsWhatABookHolds)
{
    // 50 MB: more records than a book can number. The first 32767 are shown, the rest stays
    // in the file, and a delete keeps it.
    const qint64 size = 50LL * 1024 * 1024;
    {
        QFile f(path(Book::WhitePages));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
        ASSERT_TRUE(f.seek(0));
        f.write(bytesOf(entry(QStringLiteral("First"), QStringLiteral("Of All"))));
    }
    readBook(Book::WhitePages);
    // The outcome is not ok and yet the table is filled: the problem text is a warning that goes
    // with the entries shown, so a caller must not treat such a read as empty.
    EXPECT_FALSE(m_lastRead.ok());
    EXPECT_TRUE(m_lastRead.problem.contains(QStringLiteral("32767")));
    EXPECT_EQ(m_shared.AddressCount, kMaxAddressCount);
    EXPECT_EQ(m_shared.AddressTable.size(), std::size_t(kMaxAddressCount) + 1);

    EXPECT_FALSE(AppendRecord(folder(), Book::WhitePages, AddressRecord()).ok());
    EXPECT_EQ(QFileInfo(path(Book::WhitePages)).size(), size);

    // 52,428,800 bytes are 275,941 records and 10 bytes over. Deleting one leaves 275,940 * 190 =
    // 52,428,600 bytes, far more than the 32767 records on show, so the delete must copy from the
    // file and not from the table.
    ASSERT_TRUE(deleteShown(1).ok());
    // Whole records stay; the bytes after the last whole record, too few to count, go.
    EXPECT_EQ(QFileInfo(path(Book::WhitePages)).size(), (recordCount(size) - 1) * 190);
}

TEST_F(BookFiles, NoFolderNoBook)
{
    const QString gone = m_dir.filePath(QStringLiteral("missing"));
    const AddressRecord a = entry(QStringLiteral("Ann"), QStringLiteral("Able"));
    EXPECT_FALSE(AppendRecord(gone, Book::WhitePages, a).ok());
    // A file in the folder's place.
    QFile blocker(gone);
    // With a plain file where the folder should be, each path below it is invalid. Reading then
    // has to report a problem, unlike a book that is merely missing from a folder that exists.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(AppendRecord(gone, Book::WhitePages, a).ok());
    m_shared.YellowPagesShown = false;
    EXPECT_FALSE(ReadBook(m_shared, gone).ok());
}

// Runs body in a child process and gives its exit code; the child's file writes may not grow
// a file past sizeLimit bytes, which stands in for a full disk.
int inChild(std::int64_t sizeLimit, const std::function<int()>& body)
{
    // The limit can't be raised again without privilege once set, so only a child takes it on.
    // Changes body makes to memory are lost with the child; its return value and the files are all
    // that comes back.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default the signal for crossing the limit ends the process. Ignored, it lets the
        // write fail with an error instead, which is the path a full disk would take.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Adding 100 keeps a death by signal apart from the values body returns: a child killed by
    // signal 9 gives 109, never 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(BookFiles, FullDiskLeavesTheBookAsItWas)
{
    // The book must be larger than the 65,536 bytes allowed below, so that a new copy of it can't
    // be completed. The limit applies only inside the children; the parent writes this one in
    // full.
    const QByteArray book = bookOf(someEntries(500)); // 95,000 bytes
    write(Book::YellowPages, book);
    readBook(Book::YellowPages);
    const AddressRecord a = entry(QStringLiteral("Ann"), QStringLiteral("Able"));
    const std::int64_t limit = 64 * 1024;

    // Exit 0: refused with a reason, as it must be.
    EXPECT_EQ(inChild(limit, [&] { return deleteShown(1).ok() ? 1 : 0; }), 0);
    EXPECT_EQ(read(Book::YellowPages), book);
    // ok() turns into 1 when true, so the expected 0 means refused here too.
    EXPECT_EQ(inChild(limit, [&] { return AppendRecord(folder(), Book::YellowPages, a).ok(); }), 0);
    EXPECT_EQ(read(Book::YellowPages), book);
    EXPECT_EQ(
        inChild(limit, [&] { return OverwriteRecord(folder(), Book::YellowPages, 2, a).ok(); }), 0);
    EXPECT_EQ(read(Book::YellowPages), book);
    EXPECT_EQ(leftovers(), QStringList());
}

// A write killed at any moment leaves the old book or the new one, whole, and at most its own
// temporary file, which the next start removes: no copy of the book stays behind.
TEST_F(BookFiles, KilledWritesLeaveOldOrNewBookAndTheNextStartRemovesTheirScraps)
{
    // 950,000 bytes make one write long enough for a random kill to land in the middle of it.
    const std::vector<AddressRecord> entries = someEntries(5000);
    const QByteArray oldBook = bookOf(entries);
    const AddressRecord added = entry(QStringLiteral("Added"), QStringLiteral("Later"));
    const QRegularExpression ours(QStringLiteral("^address\\.whi\\.tmp-[A-Za-z0-9]{6}$"));
    struct Write
    {
        const char* name;
        std::function<bool(int k)> run;
        // Builds the whole file a finished write must leave, from a copy so that oldBook itself
        // stays unchanged. For k = 3 the bytes from 380 to 569 are removed or replaced.
        std::function<QByteArray(int k)> result;
    };
    const Write writes[] = {
        {"delete", [&](int k) { return deleteShown(k).ok(); },
         [&](int k) { return QByteArray(oldBook).remove((k - 1) * 190, 190); }},
        {"append", [&](int) { return AppendRecord(folder(), Book::WhitePages, added).ok(); },
         [&](int) { return oldBook + bytesOf(added); }},
        {"overwrite",
         [&](int k) { return OverwriteRecord(folder(), Book::WhitePages, k, added).ok(); },
         [&](int k) { return QByteArray(oldBook).replace((k - 1) * 190, 190, bytesOf(added)); }},
    };
    // A fixed seed gives the same sequence of draws on each run. The moments of the kills still
    // differ, since the delay depends on the measured time and on the scheduler.
    std::mt19937 random(20240613);
    for (const Write& w : writes) {
        write(Book::WhitePages, oldBook);
        // One read serves all rounds: each round puts the same old book back, so the entries in
        // the table, which the forked child inherits, keep matching the file.
        readBook(Book::WhitePages);
        ASSERT_EQ(m_shared.AddressCount, 5000);
        // How long one write takes, so that the kills fall before, during and after it.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(w.run(1)) << w.name;
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();

        int oldSeen = 0;
        int newSeen = 0;
        int scraps = 0;
        for (int round = 0; round < 200; ++round) {
            write(Book::WhitePages, oldBook);
            const int k = int(random() % 5000) + 1;
            // Up to twice the measured time covers kills during the write and after it, and the
            // extra 200 keeps the divisor above zero. For a write of 1000 us the delay runs from 0
            // to 2199 us.
            const int delayUs = int(random() % std::uint32_t(2 * took + 200));
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0)
                ::_exit(w.run(k) ? 0 : 1);
            ::usleep(useconds_t(delayUs));
            ::kill(pid, SIGKILL);
            // Waiting until the child is gone comes before any look at the folder; a child still
            // running could change the book between two checks.
            int status = 0;
            ::waitpid(pid, &status, 0);

            const QByteArray now = read(Book::WhitePages);
            // Either book is right in any round, because the kill may come before the replace or
            // after the child has finished. Anything else would be a half-written book.
            ASSERT_TRUE(now == oldBook || now == w.result(k))
                << w.name << " round " << round << ": " << now.size() << " bytes after a kill at "
                << delayUs << " us";
            (now == oldBook ? oldSeen : newSeen)++;

            // What the kill left is the write's own temporary file, no other.
            const QStringList left = leftovers();
            ASSERT_LE(left.size(), 1) << w.name << ": " << left.join(' ').toStdString();
            for (const QString& name : left) {
                ASSERT_TRUE(ours.match(name).hasMatch()) << w.name << ": " << name.toStdString();
                // The cleanup spares young temporary files, which may belong to a write still
                // going on, so the scrap is aged by two minutes to stand for one found at a later
                // start.
                test::makeOlder(m_dir.filePath(name), 120);
            }
            scraps += int(left.size());
            // The number returned must equal the number found, so a scrap that could not be
            // removed or a file counted twice shows up here.
            EXPECT_EQ(removeStaleBookFiles(folder()), int(left.size()));
            ASSERT_EQ(leftovers(), QStringList()) << w.name << ": the next start leaves none";
        }
        // Printed and recorded but not checked, since how many kills fall on either side of the
        // replace depends on the machine.
        std::cout << w.name << ": kills before the replace: " << oldSeen << ", after: " << newSeen
                  << ", temporary files left by a kill and removed at the next start: " << scraps
                  << "\n";
        RecordProperty(std::string(w.name) + "_scraps", scraps);
    }
}

TEST_F(BookFiles, OnlyStaleTemporaryFilesOfOurOwnAreRemoved)
{
    // The White Pages are a link to a book kept elsewhere: its scraps lie beside that book.
    QTemporaryDir elsewhere;
    const QString kept = elsewhere.filePath(QStringLiteral("my-book"));
    write(Book::YellowPages, QByteArray());
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The scraps of a linked book take their name and place from the target, so here they are
    // called "my-book.tmp-" plus six characters and lie in the other folder.
    ASSERT_TRUE(QFile::link(kept, path(Book::WhitePages)));
    // To be removed, a file must lie beside the real book, carry its full name, the mark ".tmp-"
    // and exactly six letters or digits, and be old enough. Each kept case breaks one of these: 10
    // seconds is too young, AbcDe has five characters, AbcDefg seven, and Abc.ef contains a dot.
    const struct
    {
        QString folder;
        const char* name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {folder(), "address.yel.tmp-AbcDef", 120, true},
        {folder(), "address.yel.tmp-Xy09zQ", 3600 * 24 * 30, true},
        {elsewhere.path(), "my-book.tmp-Qwe123", 120, true},
        {folder(), "address.yel.tmp-GhiJkl", 10, false},  // a write may still be going on
        {folder(), "address.whi.tmp-AbcDef", 120, false}, // the White Pages are elsewhere
        {folder(), "address.yel.tmp-AbcDe", 120, false},  // five letters
        {folder(), "address.yel.tmp-AbcDefg", 120, false},
        {folder(), "address.yel.tmp-Abc.ef", 120, false},
        {folder(), "address.yel.AbcDef", 120, false}, // no mark: could be the user's own copy
        {folder(), "address.yel.backup", 120, false},
        {folder(), "temp.inf", 120, false},
        {folder(), "xaddress.yel.tmp-AbcDef", 120, false},
    };
    for (const auto& c : cases) {
        QFile f(QDir(c.folder).filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        f.write("a copy of the book");
        // Closed before the age is set, since text still in the buffer would be written later and
        // give the file a fresh time.
        f.close();
        ASSERT_TRUE(test::makeOlder(f.fileName(), c.ageSeconds)) << c.name;
    }
    // A folder of our name is no file of ours.
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("address.yel.tmp-Folder")));
    // Three of the cases are marked as removed, one of them in the folder the link leads to, so
    // the count covers both places. The folder made above must not be counted.
    EXPECT_EQ(removeStaleBookFiles(folder()), 3);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(QDir(c.folder).filePath(QString::fromLatin1(c.name))),
                  !c.removed)
            << c.name;
    EXPECT_TRUE(QFileInfo(folder() + "/address.yel.tmp-Folder").isDir());
}

} // namespace
