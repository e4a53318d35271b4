// The book writer's syncs, seen from the system calls: this test program stands its own fsync
// in front of the C library's, records which folders are synced and can make those syncs
// fail. It is a program of its own so that no other test meets that fsync.
#include "AddressBookFixture.h"
#include "FileContent.h"
#include "addressbook/AddressBook.h"
#include "addressbook/AddressRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kestrel::test::bytesOf;
using kestrel::test::contentOf;

namespace {

struct FolderSync
{
    // Taken from the open descriptor with links resolved; empty if the path could not be read.
    QString folder;
    QByteArray bookThen; // the book's bytes at the moment its folder was synced
};

// These are globals because fsync has a fixed signature and no other way to reach the test. They
// outlive each test, so the fixtures reset them.
std::vector<FolderSync> g_folderSyncs;
QString g_book;            // the book whose bytes each folder sync notes
int g_failFolderSyncs = 0; // an error for the syncs of folders, 0 to let them through

} // namespace

// The program's own definition is found ahead of the C library's when the name is resolved. Folder
// syncs are noted and can be made to fail; all other syncs go straight to the real function.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    // RTLD_NEXT finds the next definition after this one; calling fsync by name here would call
    // this function again without end.
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st;
    // Regular files are left alone, so a forced error hits the folder's sync and not that of a
    // book's own data. If fstat fails, the real fsync reports the bad descriptor itself.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        char link[PATH_MAX];
        // readlink does not end the path with a zero, so the length n has to go into the
        // QByteArray below.
        const ssize_t n =
            ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link,
                       sizeof link - 1);
        const QString folder = n > 0 ? QFile::decodeName(QByteArray(link, n)) : QString();
        // The book is read at this moment because its content shows whether the new version was
        // already in place when the folder was synced.
        g_folderSyncs.push_back({folder, g_book.isEmpty() ? QByteArray() : contentOf(g_book)});
        if (g_failFolderSyncs) {
            // A caller sees just what a failed system call gives: -1 with errno set. The real
            // fsync is not called.
            errno = g_failFolderSyncs;
            return -1;
        }
    }
    return real(fd);
}

using namespace kestrel;

namespace {

// Gives only the first two of the ten fields, so makeAddressRecord has to accept a short list.
AddressRecord entry(const char* first, const char* last)
{
    return makeAddressRecord({QString::fromLatin1(first), QString::fromLatin1(last)});
}

class BookSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_folderSyncs.clear();
        g_failFolderSyncs = 0;
        // From here on each folder sync reads this path, also the one a test provokes on purpose.
        g_book = path();
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when f goes out of scope at the end of SetUp, before
        // a test reads or writes the book.
        f.write(bytesOf(m_a) + bytesOf(m_b));
    }
    void TearDown() override
    {
        g_book.clear();
        g_failFolderSyncs = 0;
    }
    // The path must be canonical because the one noted in fsync comes from /proc with its links
    // resolved; a temporary folder behind a link would not compare equal otherwise.
    QString folder() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString path() const { return folder() + QStringLiteral("/address.whi"); }

    QTemporaryDir m_dir;
    const AddressRecord m_a = entry("Ann", "Able");
    const AddressRecord m_b = entry("Bob", "Brown");
    const AddressRecord m_c = entry("Cy", "Cole");
};

TEST_F(BookSync, EveryWriteSyncsTheFolderOnceTheNewBookIsInPlace)
{
    // The steps build on one another, so their order matters: Ann, Bob becomes Ann, Bob, Cy, then
    // Cy, Bob, Cy, then Cy, Cy. Record numbers count from 1. Overwrite is given the new entry,
    // delete the entry that stands at that number.
    const struct
    {
        const char* name;
        std::function<BookOutcome()> write;
        QByteArray after;
    } writes[] = {
        {"append", [&] { return AppendRecord(folder(), Book::WhitePages, m_c); },
         bytesOf(m_a) + bytesOf(m_b) + bytesOf(m_c)},
        {"overwrite", [&] { return OverwriteRecord(folder(), Book::WhitePages, 1, m_c); },
         bytesOf(m_c) + bytesOf(m_b) + bytesOf(m_c)},
        {"delete", [&] { return DeleteRecord(folder(), Book::WhitePages, 2, m_b); },
         bytesOf(m_c) + bytesOf(m_c)},
    };
    for (const auto& w : writes) {
        g_folderSyncs.clear();
        const BookOutcome outcome = w.write();
        ASSERT_TRUE(outcome.ok()) << w.name << ": " << outcome.problem.toStdString();
        // The size is asserted, not just expected, because the lines below read element 0.
        ASSERT_EQ(g_folderSyncs.size(), 1u) << w.name;
        EXPECT_EQ(g_folderSyncs[0].folder, folder()) << w.name;
        // A folder synced before the rename would have noted the old bytes here.
        EXPECT_EQ(g_folderSyncs[0].bookThen, w.after) << w.name << ": synced after the rename";
    }
}

TEST_F(BookSync, AFolderSyncThatFailsIsReported)
{
    g_failFolderSyncs = EIO;
    const BookOutcome outcome = AppendRecord(folder(), Book::WhitePages, m_c);
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.problem.endsWith(QStringLiteral("cannot be written: Input/output error.")))
        << outcome.problem.toStdString();
    EXPECT_TRUE(outcome.replaced) << "the new book is in place all the same";
    EXPECT_EQ(contentOf(path()), bytesOf(m_a) + bytesOf(m_b) + bytesOf(m_c));
    // Hidden files are listed too, so a temporary file left beside the book would show up.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"address.whi"});
}

TEST_F(BookSync, TheFolderOfTheBookALinkLeadsToIsSynced)
{
    QTemporaryDir elsewhere;
    const QString kept = QFileInfo(elsewhere.path()).canonicalFilePath() + "/my-book";
    // The book moves to another folder under another name, and a link takes its old place.
    ASSERT_TRUE(QFile::rename(path(), kept));
    ASSERT_TRUE(QFile::link(kept, path()));
    g_book = kept;
    ASSERT_TRUE(AppendRecord(folder(), Book::WhitePages, m_c).ok());
    ASSERT_EQ(g_folderSyncs.size(), 1u);
    // The rename happens beside the link's target, so that folder's entry is the one that has to
    // reach the disk.
    EXPECT_EQ(g_folderSyncs[0].folder, QFileInfo(kept).path());
    EXPECT_EQ(g_folderSyncs[0].bookThen, bytesOf(m_a) + bytesOf(m_b) + bytesOf(m_c));
    // A rename onto the link's own path would have replaced the link with a plain file.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
}

// A save or a delete whose book is in place but whose folder could not be synced is done: the
// window says so and does not leave the user to do it again (a second save would add the
// entry twice).
class BookSyncInTheWindows : public test::AddressBookFixture
{
protected:
    void SetUp() override
    {
        g_folderSyncs.clear();
        // Set for the whole test, so every folder sync in it fails. g_book stays empty here, so no
        // book bytes are noted.
        g_failFolderSyncs = EIO;
    }
    void TearDown() override
    {
        g_failFolderSyncs = 0;
        test::AddressBookFixture::TearDown();
    }
};

TEST_F(BookSyncInTheWindows, ASaveIsDoneAndSaysItMayNotBeOnTheDisk)
{
    const AddressRecord ann = test::person("Ann", "Able");
    writeBook(Book::WhitePages, {ann});
    addr1* list = openList();
    list->Command3D2_Click();
    addr2* edit = editWindow();
    ASSERT_NE(edit, nullptr);
    edit->boxes()[0]->setText("Bob");
    edit->boxes()[1]->setText("Brown");
    edit->Command3D1_Click(0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith(
        "The entry was saved, but the White Pages may not be on the disk yet."))
        << platform.messages[0].text.toStdString();
    EXPECT_TRUE(platform.messages[0].text.contains("Input/output error"));
    EXPECT_FALSE(app.forms.exists("addr2")) << "nothing is left to save again";
    // Exactly two records: the failed sync neither lost the new entry nor added it twice.
    EXPECT_EQ(readBook(Book::WhitePages).size(), 2 * 190);
    EXPECT_EQ(list->List2->ListCount(), 2);
}

TEST_F(BookSyncInTheWindows, ADeleteIsDoneAndSaysItMayNotBeOnTheDisk)
{
    const AddressRecord ann = test::person("Ann", "Able");
    const AddressRecord bob = test::person("Bob", "Brown");
    writeBook(Book::WhitePages, {ann, bob});
    addr1* list = openList();
    // List rows count from 0, so this picks Bob.
    list->List2->setListIndex(1);
    // The answer has to be queued before the click, which asks for confirmation at once. The
    // question is message 0 and the report on the sync message 1.
    platform.answers.push_back(MessageResult::Yes);
    list->Command3D4_Click(0);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_TRUE(platform.messages[1].text.startsWith(
        "The entry was deleted, but the White Pages may not be on the disk yet."))
        << platform.messages[1].text.toStdString();
    EXPECT_EQ(readBook(Book::WhitePages), test::bookOf({ann}));
}

} // namespace
