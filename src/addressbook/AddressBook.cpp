#include "addressbook/AddressBook.h"

#include "foundation/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

static_assert(sizeof(AddressRecord) == AddressRecord::kSize,
              "AddressTable is read from the file in one piece");

namespace {

constexpr std::int64_t kRecordSize = AddressRecord::kSize;
constexpr std::int64_t kCopyChunk = 1 << 20;

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString bookPath(const QString& folder, Book book)
{
    return QDir(folder).filePath(bookFileName(book));
}

using filesync::systemError;

QString cannotRead(const QString& path, const QString& why)
{
    return QStringLiteral("%1 cannot be read: %2.").arg(shownPath(path), why);
}

QString cannotWrite(const QString& path, const QString& why)
{
    return QStringLiteral("%1 cannot be written: %2.").arg(shownPath(path), why);
}

// An open book file, or why there is none. A missing file is an empty book. The file is
// opened without waiting, so that a pipe or a device put in the book's place is refused
// instead of blocking or being read for ever.
struct Source
{
    std::unique_ptr<QFile> file;
    std::int64_t size = 0;
    struct stat stat = {};
    QString problem;
};

int openForReading(const QByteArray& file)
{
    return ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

Source openBook(const QString& path)
{
    Source s;
    const QByteArray file = QFile::encodeName(path);
    int fd = openForReading(file);
    if (fd < 0 && errno == ENOENT) {
        // Opening a book makes it, empty. Where nothing may be made (a read-only folder, a
        // link that leads nowhere) the book is empty all the same.
        const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made >= 0)
            ::close(made);
        fd = openForReading(file);
    }
    if (fd < 0) {
        if (errno != ENOENT)
            s.problem = cannotRead(path, systemError(errno));
        return s;
    }
    if (::fstat(fd, &s.stat) != 0 || !S_ISREG(s.stat.st_mode)) {
        ::close(fd);
        s.problem = QStringLiteral("%1 is not a plain file.").arg(shownPath(path));
        return s;
    }
    s.file = std::make_unique<QFile>();
    if (!s.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        s.problem = cannotRead(path, s.file->errorString());
        s.file.reset();
        return s;
    }
    s.size = s.stat.st_size;
    return s;
}

// Reads exactly length bytes from the current position; false when the file ends early or
// fails.
bool readExactly(QFile& file, char* out, std::int64_t length)
{
    while (length > 0) {
        const qint64 got = file.read(out, length);
        if (got <= 0)
            return false;
        out += got;
        length -= got;
    }
    return true;
}

// A change to a book: its bytes [offset, offset + removed) give way to `insert`; a book
// shorter than offset is first padded with spaces. With `expected`, the bytes given way
// (padded with spaces to a record) must be that record, or nothing is changed. The bytes after
// the change are copied to the end of the file, or with `wholeRecords` up to the end of its
// last counted record, as spaces where the file is shorter.
struct BookEdit
{
    std::int64_t offset = 0;
    std::int64_t removed = 0;
    QByteArray insert;
    std::optional<AddressRecord> expected;
    bool wholeRecords = false;
};

const QString kChangedMeanwhile =
    QStringLiteral("The entry is no longer where it was shown: the book was changed by another "
                   "program.");

// Writes the changed book whole to a new file beside it and puts that in the book's place;
// the book stays as it was unless every step succeeded. A link to a book elsewhere stays a
// link: the book it leads to is replaced, beside itself.
BookOutcome rewriteBook(const QString& path, const BookEdit& edit)
{
    Source source = openBook(path);
    if (!source.problem.isEmpty())
        return {source.problem};
    const std::int64_t size = source.size;
    const std::int64_t keep = std::min(edit.offset, size);
    const std::int64_t resume = std::min(edit.offset + edit.removed, size);

    const filesync::FinalTarget resolved = filesync::finalTarget(path);
    if (resolved.path.isEmpty())
        return {cannotWrite(path, resolved.problem)};
    const QString& target = resolved.path;
    if (source.file) {
        // A book this user may not write is not replaced either.
        const int probe = ::open(QFile::encodeName(target).constData(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            return {cannotWrite(path, systemError(errno))};
        ::close(probe);
    }
    // Named as every file replaced whole is, so that a start after a kill removes it.
    QTemporaryFile out(filesync::temporaryFileTemplate(target));
    if (!out.open())
        return {cannotWrite(path, out.errorString())};
    if (source.file) {
        // The new book is the old one's: its owner (when root writes a user's book) and mode.
        const struct stat& old = source.stat;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(out.handle(), old.st_uid, old.st_gid);
        (void)::fchmod(out.handle(), old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(out.handle(), 0666 & ~mask);
    }

    QByteArray buffer;
    auto copy = [&](std::int64_t length) {
        while (length > 0) {
            const std::int64_t n = std::min(length, kCopyChunk);
            buffer.resize(n);
            if (!readExactly(*source.file, buffer.data(), n))
                return false;
            if (out.write(buffer.constData(), n) != n)
                return false;
            length -= n;
        }
        return true;
    };
    auto fail = [](const QString& why) { return BookOutcome{why}; };

    auto copyProblem = [&] {
        return out.error() != QFileDevice::NoError
                   ? cannotWrite(path, out.errorString())
                   : cannotRead(path, source.file->error() != QFileDevice::NoError
                                          ? source.file->errorString()
                                          : QStringLiteral("it ended early"));
    };
    if (!copy(keep))
        return fail(copyProblem());
    if (edit.offset > keep) {
        const QByteArray pad(edit.offset - keep, ' ');
        if (out.write(pad) != pad.size())
            return fail(cannotWrite(path, out.errorString()));
    }
    const std::int64_t given = resume - keep;
    if (edit.expected) {
        // The record must be one the book counts, and hold what was expected.
        AddressRecord old;
        if (edit.offset >= recordCount(size) * kRecordSize || given > kRecordSize ||
            !readExactly(*source.file, old.bytes.data(), given))
            return fail(kChangedMeanwhile);
        if (old != *edit.expected)
            return fail(kChangedMeanwhile);
    } else if (given > 0 && !source.file->seek(resume)) {
        return fail(cannotRead(path, source.file->errorString()));
    }
    if (out.write(edit.insert) != edit.insert.size())
        return fail(cannotWrite(path, out.errorString()));
    const std::int64_t tailStart = edit.offset + edit.removed;
    const std::int64_t tailEnd = edit.wholeRecords ? recordCount(size) * kRecordSize : size;
    if (!copy(std::min(size, tailEnd) - tailStart))
        return fail(copyProblem());
    const std::int64_t tailPad = tailEnd - std::max(tailStart, std::min(size, tailEnd));
    if (tailPad > 0) {
        const QByteArray pad(tailPad, ' ');
        if (out.write(pad) != pad.size())
            return fail(cannotWrite(path, out.errorString()));
    }
    if (source.file)
        source.file->close();
    // The new book is on the disk before it takes the old one's place, so that even a
    // machine that stops at once keeps one of them whole.
    if (!out.flush())
        return fail(cannotWrite(path, out.errorString()));
    if (const FileResult synced = filesync::syncFileData(out.handle()); !synced.ok())
        return fail(cannotWrite(path, synced.problem));
    if (::rename(QFile::encodeName(out.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        return fail(cannotWrite(path, systemError(errno)));
    out.setAutoRemove(false);
    // The new book has taken the old one's place; until its folder is synced, a machine that
    // stops may still bring back the old one.
    if (const FileResult synced = filesync::syncFolderOf(target); !synced.ok())
        return {cannotWrite(path, synced.problem), true};
    return {};
}

QByteArray recordBytes(const AddressRecord& record)
{
    return QByteArray(record.bytes.data(), kRecordSize);
}

// The records of a book file, as far as a book can hold them, for a search; or why they
// cannot be read.
struct Records
{
    std::vector<AddressRecord> records;
    QString problem;
};

Records readRecords(const QString& path)
{
    Source source = openBook(path);
    if (!source.problem.isEmpty())
        return {{}, source.problem};
    const std::int64_t n = std::min<std::int64_t>(recordCount(source.size), kMaxAddressCount);
    std::vector<AddressRecord> records(n);
    const std::int64_t length = std::min(source.size, n * kRecordSize);
    if (n > 0 && !readExactly(*source.file, records.front().bytes.data(), length))
        return {{}, cannotRead(path, source.file->errorString())};
    return {std::move(records), {}};
}

} // namespace

QString bookFileName(Book book)
{
    return book == Book::YellowPages ? QStringLiteral("address.yel")
                                     : QStringLiteral("address.whi");
}

QString bookName(Book book)
{
    return book == Book::YellowPages ? QStringLiteral("Yellow Pages")
                                     : QStringLiteral("White Pages");
}

std::int64_t recordCount(std::int64_t fileLength)
{
    const std::int64_t whole = fileLength / kRecordSize;
    const std::int64_t rest = fileLength % kRecordSize;
    if (2 * rest > kRecordSize)
        return whole + 1;
    if (2 * rest == kRecordSize)
        return whole + (whole & 1);
    return whole;
}

BookOutcome ReadBook(Shared& shared, const QString& folder)
{
    shared.AddressTable.assign(1, AddressRecord());
    shared.AddressCount = 0;
    const Book book = bookOnShow(shared);
    const QString path = bookPath(folder, book);
    Source source = openBook(path);
    if (!source.problem.isEmpty())
        return {source.problem};
    if (!source.file)
        return {};

    BookOutcome outcome;
    std::int64_t n = recordCount(source.size);
    if (n > kMaxAddressCount) {
        outcome.problem = QStringLiteral("The %1 hold more than %2 entries, more than a book can "
                                         "hold; only the first %2 are shown.")
                              .arg(bookName(book))
                              .arg(kMaxAddressCount);
        n = kMaxAddressCount;
    }
    shared.AddressTable.resize(std::size_t(n) + 1);
    char* into = shared.AddressTable[1].bytes.data();
    std::int64_t wanted = std::min(source.size, n * kRecordSize);
    std::int64_t got = 0;
    while (got < wanted) {
        const qint64 r = source.file->read(into + got, wanted - got);
        if (r <= 0)
            break;
        got += r;
    }
    if (got < wanted) {
        // The file shrank or failed while it was read: keep what came.
        if (source.file->error() != QFileDevice::NoError)
            outcome.problem = cannotRead(path, source.file->errorString());
        n = std::min(n, recordCount(got));
        std::fill(into + got, into + n * kRecordSize, ' ');
        shared.AddressTable.resize(std::size_t(n) + 1);
    }
    shared.AddressCount = std::int16_t(n);
    return outcome;
}

BookOutcome AppendRecord(const QString& folder, Book book, const AddressRecord& record)
{
    const QString path = bookPath(folder, book);
    Source source = openBook(path);
    if (!source.problem.isEmpty())
        return {source.problem};
    const std::int64_t n = recordCount(source.size);
    source.file.reset();
    if (n == kMaxAddressCount)
        return {QStringLiteral("The %1 already hold %2 entries, as many as a book can hold.")
                    .arg(bookName(book))
                    .arg(n)};
    if (n > kMaxAddressCount)
        return {QStringLiteral("The %1 already hold %2 entries, more than the %3 a book can hold.")
                    .arg(bookName(book))
                    .arg(n)
                    .arg(kMaxAddressCount)};
    return rewriteBook(path,
                       {n * kRecordSize, kRecordSize, recordBytes(record), std::nullopt, false});
}

BookOutcome OverwriteRecord(const QString& folder, Book book, int k, const AddressRecord& record)
{
    const QString path = bookPath(folder, book);
    if (k < 1 || k > kMaxAddressCount)
        return {QStringLiteral("There is no entry %1 in a book.").arg(k)};
    return rewriteBook(
        path, {(k - 1) * kRecordSize, kRecordSize, recordBytes(record), std::nullopt, false});
}

EditOutcome saveEditedRecord(const QString& folder, Book book, int k, const AddressRecord& original,
                             const AddressRecord& record)
{
    const QString path = bookPath(folder, book);
    const Records read = readRecords(path);
    if (!read.problem.isEmpty())
        return {{read.problem}};
    const std::vector<AddressRecord>& records = read.records;
    int at = 0;
    if (k >= 1 && k <= int(records.size()) && records[k - 1] == original) {
        at = k;
    } else {
        const auto found = std::find(records.begin(), records.end(), original);
        if (found != records.end())
            at = int(found - records.begin()) + 1;
    }
    if (at == 0)
        return {AppendRecord(folder, book, record), EditSaved::AsNewEntry};
    return {rewriteBook(
                path, {(at - 1) * kRecordSize, kRecordSize, recordBytes(record), original, false}),
            EditSaved::InPlace};
}

BookOutcome ReadRecord(Shared& shared, const QString& folder, int k)
{
    const QString path = bookPath(folder, bookOnShow(shared));
    Source source = openBook(path);
    if (!source.problem.isEmpty())
        return {source.problem};
    const std::int64_t n = std::min<std::int64_t>(recordCount(source.size), kMaxAddressCount);
    if (k < 1 || k > n)
        return {
            QStringLiteral("The entry is no longer in the %1.").arg(bookName(bookOnShow(shared)))};
    AddressRecord record;
    const std::int64_t start = (k - 1) * kRecordSize;
    const std::int64_t length = std::min(kRecordSize, source.size - start);
    if (!source.file->seek(start) || !readExactly(*source.file, record.bytes.data(), length))
        return {cannotRead(path, source.file->errorString())};
    shared.AddressTable.at(0) = record;
    return {};
}

BookOutcome DeleteRecord(const QString& folder, Book book, int k, const AddressRecord& shown)
{
    const QString path = bookPath(folder, book);
    if (k < 1 || k > kMaxAddressCount)
        return {kChangedMeanwhile};
    // The records after k move up whole; one cut short by the end of the file is completed
    // with spaces, as it was shown, and bytes after the last record, too few to count as
    // one, go.
    return rewriteBook(path, {(k - 1) * kRecordSize, kRecordSize, QByteArray(), shown, true});
}

int removeStaleBookFiles(const QString& folder)
{
    return filesync::removeStaleTemporaryFiles(bookPath(folder, Book::WhitePages)) +
           filesync::removeStaleTemporaryFiles(bookPath(folder, Book::YellowPages));
}

} // namespace kestrel
