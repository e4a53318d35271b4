/*
 * Keeps a log file of fixed-length records without separators, numbered from 1, so record n starts
 * at (n - 1) * kLogRecordBytes. open() comes first and settles which file is meant and whether it
 * can be written; append() and takeBack() ask writable() before they touch it. append() reports
 * success once the record is synced to disk, and its number and bytes are what takeBack() needs to
 * remove it again. The free functions turn dates into records and records back into dates or
 * display text.
 */
#include "maintenance/MaintenanceLog.h"

#include "foundation/FileSync.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

// The spelling a new log gets, for any spelling of one of the three names.
QString newLogName(const QString& name)
{
    for (const QString& known : {kScanLogName, kBackupALogName, kBackupHLogName})
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    return name;
}

bool isBlankByte(char c)
{
    // NUL counts as blank, so a record filled up with zero bytes reads like one filled up with
    // spaces.
    return c == ' ' || c == '\0' || c == '\t' || c == '\r' || c == '\n';
}

QByteArray trimmedRecord(const QByteArray& record)
{
    qsizetype begin = 0;
    qsizetype end = record.size();
    while (begin < end && isBlankByte(record.at(begin)))
        ++begin;
    while (end > begin && isBlankByte(record.at(end - 1)))
        --end;
    return record.mid(begin, end - begin);
}

QByteArray paddedRecord(const QByteArray& bytes)
{
    // Cuts long input and fills short input, so the result has exactly kLogRecordBytes bytes.
    // takeBack() compares against this same form.
    return bytes.left(kLogRecordBytes).leftJustified(kLogRecordBytes, ' ');
}

} // namespace

QString logFilePath(const QString& directory, const QString& name)
{
    const QDir dir(directory);
    const QString spelling = newLogName(name);
    // Every kind of entry counts, so that a FIFO or a dangling link called "Scan.inf" is
    // found (and refused) instead of a second log being made beside it.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QString match;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The standard spelling wins over other spellings that exist beside it.
        if (entry == spelling)
            return dir.filePath(entry);
        // The name exactly as asked replaces an earlier match; a different spelling counts just
        // when it is the first in the sorted list.
        if (entry == name || match.isEmpty())
            match = entry;
    }
    return dir.filePath(match.isEmpty() ? spelling : match);
}

QByteArray logRecordOf(const QDate& day)
{
    // An invalid date gives an empty text and so a record of spaces, which logDateOf reads as no
    // date.
    QByteArray text = day.toString(Qt::ISODate).toLatin1();
    text.truncate(kLogRecordBytes);
    return text.leftJustified(kLogRecordBytes, ' ');
}

int yearOfTwoDigits(int twoDigits, int todayYear)
{
    // Starts in the current century and moves by 100 into the range from 50 years back to 49
    // ahead, which holds one year for each pair of digits. With today in 2024, 73 stays 2073 but
    // 75 becomes 1975; with today in 2080, 10 becomes 2110.
    int year = todayYear - todayYear % 100 + twoDigits;
    if (year > todayYear + 49)
        year -= 100;
    else if (year < todayYear - 50)
        year += 100;
    return year;
}

std::optional<QDate> logDateOf(const QByteArray& record, const QDate& today)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    // Month before day: "3/7/24" is the 7th of March.
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QString text = QString::fromLatin1(trimmedRecord(record));
    QDate date;
    if (const auto isoDate = iso.match(text); isoDate.hasMatch()) {
        date = QDate(isoDate.captured(1).toInt(), isoDate.captured(2).toInt(),
                     isoDate.captured(3).toInt());
    } else if (const auto usDate = us.match(text); usDate.hasMatch()) {
        int year = usDate.captured(3).toInt();
        // The count of digits decides, not the value, so a year written with four digits is taken
        // as it stands.
        if (usDate.capturedLength(3) == 2)
            year = yearOfTwoDigits(year, today.year());
        date = QDate(year, usDate.captured(1).toInt(), usDate.captured(2).toInt());
    }
    // Catches both a text that fits neither pattern, where the date is still null, and an
    // impossible day such as 2023-02-30.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString logRecordText(const QByteArray& record)
{
    // Latin-1 gives one character for each byte, so damaged records can be shown too.
    QString text = QString::fromLatin1(trimmedRecord(record));
    for (QChar& c : text)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return text;
}

QString logViewerLine(const QByteArray& record, const QDate& today, const QLocale& locale)
{
    if (const auto date = logDateOf(record, today))
        return locale.toString(*date, QStringLiteral("MMMM : dd"));
    return QStringLiteral("Not a date: ") + logRecordText(record);
}

FileResult MaintenanceLog::open(const QString& directory, const QString& name)
{
    // The same object can be opened again for another log; the old file and the old reason are
    // dropped first.
    close();
    m_openProblem.clear();
    m_path = logFilePath(directory, name);
    const QFileInfo info(m_path);
    // These checks come before the open because opening a FIFO or a dangling link has effects of
    // its own, such as creating the link's target. exists() follows links, so isSymLink() is
    // needed to notice a dangling one.
    if (info.isDir())
        m_openProblem = QStringLiteral("It is a folder.");
    else if ((info.exists() || info.isSymLink()) && !info.isFile())
        m_openProblem = QStringLiteral("It is not a plain file.");
    if (!m_openProblem.isEmpty())
        return {m_openProblem};
    m_file.setFileName(m_path);
    // ReadWrite creates a missing log. Unbuffered keeps reads through m_file in step with append()
    // and takeBack(), which change the file through its descriptor.
    if (m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return {};
    // Kept even if the read-only open below succeeds, so that writable() can later say why writing
    // is refused.
    m_openProblem = m_file.errorString();
    // A log that cannot be written can still be read.
    if (info.exists() && m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return {m_openProblem};
}

void MaintenanceLog::close()
{
    m_file.close();
}

qint64 MaintenanceLog::size() const
{
    return m_file.isOpen() ? m_file.size() : 0;
}

QByteArray MaintenanceLog::record(qint64 number)
{
    // A number below 1 or past the end gives an empty array; an incomplete last record comes back
    // shorter than kLogRecordBytes.
    const qint64 offset = (number - 1) * kLogRecordBytes;
    if (!m_file.isOpen() || number < 1 || offset >= m_file.size() || !m_file.seek(offset))
        return {};
    return m_file.read(kLogRecordBytes);
}

FileResult MaintenanceLog::writable() const
{
    // Why the open failed is the better reason.
    if (!m_file.isOpen())
        return {m_openProblem.isEmpty() ? QStringLiteral("It is not open.") : m_openProblem};
    if (!m_file.isWritable())
        return {m_openProblem.isEmpty() ? QStringLiteral("It can only be read.") : m_openProblem};
    return {};
}

MaintenanceLog::Appended MaintenanceLog::append(const QByteArray& bytes)
{
    if (const FileResult allowed = writable(); !allowed.ok())
        return {0, allowed.problem};
    const int fd = m_file.handle();
    struct stat st;
    // The size is asked from the system at this moment, so records added through another handle
    // are counted.
    if (::fstat(fd, &st) != 0)
        return {0, filesync::systemError(errno)};
    const qint64 before = st.st_size;
    // The division drops an incomplete tail, which keeps records on their boundaries: two whole
    // records and a few stray bytes give number 3, written at 2 * kLogRecordBytes.
    const qint64 number = before / kLogRecordBytes + 1;
    const qint64 offset = (number - 1) * kLogRecordBytes;
    const QByteArray data = paddedRecord(bytes);
    // Written with the system's own calls: a disk that fills up in the middle of the record
    // takes part of it, and only the call that fails after that says why.
    FileResult written;
    qint64 done = 0;
    while (written.ok() && done < data.size()) {
        const ssize_t n =
            ::pwrite(fd, data.constData() + done, size_t(data.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 also counts as a failure, or the loop would never end. A short write is no
        // failure; the next round goes on from done.
        if (n <= 0)
            written.problem =
                n < 0 ? filesync::systemError(errno)
                      : QStringLiteral("It took %1 of %2 bytes.").arg(done).arg(data.size());
        done += qMax<ssize_t>(n, 0);
    }
    if (written.ok())
        written = filesync::syncFileData(fd);
    // The folder is synced as well, because open() may just have created the file and its entry
    // must last too.
    if (written.ok())
        written = filesync::syncFolderOf(m_path);
    if (written.ok())
        return {number, {}};
    // A record cut short would read as a record that is no date; one not known to be on the
    // disk is not reported as written.
    (void)::ftruncate(fd, before);
    return {0, written.problem};
}

FileResult MaintenanceLog::takeBack(qint64 number, const QByteArray& bytes)
{
    if (FileResult allowed = writable(); !allowed.ok())
        return allowed;
    const qint64 end = number * kLogRecordBytes;
    // All three must hold for the record to be the one append() wrote and still the last. For
    // number 3 the file must be exactly three records long, and the cut below leaves two.
    if (number < 1 || size() != end || record(number) != paddedRecord(bytes))
        return {QStringLiteral("The record is no longer the last one.")};
    if (::ftruncate(m_file.handle(), end - kLogRecordBytes) != 0)
        return {filesync::systemError(errno)};
    return filesync::syncFileData(m_file.handle());
}

} // namespace kestrel
