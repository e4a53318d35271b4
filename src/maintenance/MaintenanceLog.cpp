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
        if (entry == spelling)
            return dir.filePath(entry);
        if (entry == name || match.isEmpty())
            match = entry;
    }
    return dir.filePath(match.isEmpty() ? spelling : match);
}

QByteArray logRecordOf(const QDate& day)
{
    QByteArray text = day.toString(Qt::ISODate).toLatin1();
    text.truncate(kLogRecordBytes);
    return text.leftJustified(kLogRecordBytes, ' ');
}

int yearOfTwoDigits(int twoDigits, int todayYear)
{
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
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QString text = QString::fromLatin1(trimmedRecord(record));
    QDate date;
    if (const auto isoDate = iso.match(text); isoDate.hasMatch()) {
        date = QDate(isoDate.captured(1).toInt(), isoDate.captured(2).toInt(),
                     isoDate.captured(3).toInt());
    } else if (const auto usDate = us.match(text); usDate.hasMatch()) {
        int year = usDate.captured(3).toInt();
        if (usDate.capturedLength(3) == 2)
            year = yearOfTwoDigits(year, today.year());
        date = QDate(year, usDate.captured(1).toInt(), usDate.captured(2).toInt());
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString logRecordText(const QByteArray& record)
{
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

bool MaintenanceLog::open(const QString& directory, const QString& name)
{
    close();
    m_error.clear();
    m_path = logFilePath(directory, name);
    const QFileInfo info(m_path);
    if (info.isDir()) {
        m_error = QStringLiteral("It is a folder.");
        return false;
    }
    if ((info.exists() || info.isSymLink()) && !info.isFile()) {
        m_error = QStringLiteral("It is not a plain file.");
        return false;
    }
    m_file.setFileName(m_path);
    if (m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return true;
    m_error = m_file.errorString();
    // A log that cannot be written can still be read.
    if (info.exists() && m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return true;
    return false;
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
    const qint64 offset = (number - 1) * kLogRecordBytes;
    if (!m_file.isOpen() || number < 1 || offset >= m_file.size() || !m_file.seek(offset))
        return {};
    return m_file.read(kLogRecordBytes);
}

bool MaintenanceLog::writable()
{
    if (!m_file.isOpen()) {
        // Why the open failed is the better reason.
        if (m_error.isEmpty())
            m_error = QStringLiteral("It is not open.");
        return false;
    }
    if (!m_file.isWritable()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("It can only be read.");
        return false;
    }
    return true;
}

qint64 MaintenanceLog::append(const QByteArray& bytes)
{
    if (!writable())
        return 0;
    const int fd = m_file.handle();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m_error = filesync::systemError(errno);
        return 0;
    }
    const qint64 before = st.st_size;
    const qint64 number = before / kLogRecordBytes + 1;
    const qint64 offset = (number - 1) * kLogRecordBytes;
    const QByteArray data = paddedRecord(bytes);
    // Written with the system's own calls: a disk that fills up in the middle of the record
    // takes part of it, and only the call that fails after that says why.
    qint64 done = 0;
    bool written = true;
    while (written && done < data.size()) {
        const ssize_t n =
            ::pwrite(fd, data.constData() + done, size_t(data.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? filesync::systemError(errno)
                            : QStringLiteral("It took %1 of %2 bytes.").arg(done).arg(data.size());
            written = false;
        }
        done += qMax<ssize_t>(n, 0);
    }
    if (written && filesync::syncFileData(fd, &m_error) && filesync::syncFolderOf(m_path, &m_error))
        return number;
    // A record cut short would read as a record that is no date; one not known to be on the
    // disk is not reported as written.
    (void)::ftruncate(fd, before);
    return 0;
}

bool MaintenanceLog::takeBack(qint64 number, const QByteArray& bytes)
{
    if (!writable())
        return false;
    const qint64 end = number * kLogRecordBytes;
    if (number < 1 || size() != end || record(number) != paddedRecord(bytes)) {
        m_error = QStringLiteral("The record is no longer the last one.");
        return false;
    }
    if (::ftruncate(m_file.handle(), end - kLogRecordBytes) != 0) {
        m_error = filesync::systemError(errno);
        return false;
    }
    return filesync::syncFileData(m_file.handle(), &m_error);
}

} // namespace kestrel
