#include "maintenance/MaintenanceLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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
    if (const auto m = iso.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (const auto m = us.match(text); m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.capturedLength(3) == 2)
            year = yearOfTwoDigits(year, today.year());
        date = QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString logViewerLine(const QByteArray& record, const QDate& today, const QLocale& locale)
{
    if (const auto date = logDateOf(record, today))
        return locale.toString(*date, QStringLiteral("MMMM : dd"));
    QString text = QString::fromLatin1(trimmedRecord(record));
    for (QChar& c : text)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return QStringLiteral("Not a date: ") + text;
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

bool MaintenanceLog::writeRecord(qint64 number, const QByteArray& bytes)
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
    const qint64 before = m_file.size();
    const QByteArray data = bytes.left(kLogRecordBytes).leftJustified(kLogRecordBytes, ' ');
    const qint64 offset = (number - 1) * kLogRecordBytes;
    if (number >= 1 && m_file.seek(offset) && m_file.write(data) == data.size() && m_file.flush())
        return true;
    m_error = m_file.errorString();
    // A record cut short by a full disk would read as a record that is no date.
    m_file.resize(before);
    return false;
}

bool MaintenanceLog::truncate(qint64 size)
{
    if (m_file.isOpen() && m_file.resize(size))
        return true;
    m_error = m_file.errorString();
    return false;
}

} // namespace kestrel
