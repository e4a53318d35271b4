/*
 * Gives the icon tests their files, their reference data and their image comparisons. The
 * references come from outside the parser under test: a separate walk over the .ico directory, the
 * source PNGs, and the text that wrestool and icotool print. Failures come back as empty results,
 * and a failed tool run also writes a message to the caller's string, so a test has to check these
 * before it trusts a comparison.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>

namespace kestrel::icons::test {

QString fixturePath(const QString& name)
{
    return QDir(QStringLiteral(KESTREL_ICON_FIXTURES)).filePath(name);
}

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so callers that
    // need content assert that it is not empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, QByteArrayView bytes, bool executable)
{
    QFile file(path);
    // A short write counts as a failure too, so a test does not go on with a partly written file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    file.close();
    if (executable)
        return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

QImage sourceImage(const QString& name)
{
    return QImage(fixturePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QList<QByteArray> icoImages(QByteArrayView ico)
{
    QList<QByteArray> images;
    // The directory header takes 6 bytes, with the entry count in bytes 4 and 5.
    if (ico.size() < 6)
        return images;
    const auto* bytes = reinterpret_cast<const uchar*>(ico.data());
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    // Stops at the first entry that does not lie whole in the data, whatever the count says: entry
    // 0 needs 6 + 16 = 22 bytes, entry 1 needs 38.
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const uchar* entry = bytes + 6 + 16 * i;
        // Size and offset are 32-bit values widened to 64 bits, so their sum below cannot wrap
        // round and pass the bounds check.
        const qint64 size = qFromLittleEndian<quint32>(entry + 8);
        const qint64 offset = qFromLittleEndian<quint32>(entry + 12);
        // An entry whose bytes run past the end is left out and later ones move up, so callers
        // check the list's size before they index it.
        if (offset + size <= ico.size())
            images.append(ico.sliced(offset, size).toByteArray());
    }
    return images;
}

QByteArray runTool(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 30 seconds. A program that does not start, crashes or returns a non-zero code
    // ends here as well, and *error is left untouched on success.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + u' ' + arguments.join(u' ') + QStringLiteral(" failed: ") +
                 QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

QList<QList<ReferenceImage>> wrestoolGroups(const QString& file, QString* error)
{
    QList<QList<ReferenceImage>> groups;
    const QString listing =
        QString::fromUtf8(runTool(QStringLiteral(KESTREL_WRESTOOL), {"-l", file}, error));
    // The first group captures an optional quote and \1 demands the same one at the end, so 'ZETA'
    // and 2 both leave the bare name in group 2.
    static const QRegularExpression groupLine(QStringLiteral("--type=14 --name=('?)([^' ]+)\\1"));
    static const QRegularExpression imageLine(
        QStringLiteral("--width=(\\d+) --height=(\\d+) --bit-depth=(\\d+)"));
    QTemporaryDir folder;
    for (const QString& line : listing.split(u'\n')) {
        const QRegularExpressionMatch group = groupLine.match(line);
        if (!group.hasMatch())
            continue;
        const QByteArray ico =
            runTool(QStringLiteral(KESTREL_WRESTOOL),
                    {"-x", "--type=14", "--name=" + group.captured(2), file}, error);
        // The same path serves every group; writeFile truncates it, so nothing of a longer earlier
        // group remains.
        const QString icoPath = folder.filePath(QStringLiteral("group.ico"));
        if (ico.isEmpty() || !writeFile(icoPath, ico))
            return {};
        // If icotool fails, the loop goes on and adds a group without images; the message in
        // *error is what tells this from a real result.
        const QString images =
            QString::fromUtf8(runTool(QStringLiteral(KESTREL_ICOTOOL), {"-l", icoPath}, error));
        QList<ReferenceImage> list;
        for (const QString& imageText : images.split(u'\n')) {
            const QRegularExpressionMatch image = imageLine.match(imageText);
            if (image.hasMatch())
                list.append({image.captured(1).toInt(), image.captured(2).toInt(),
                             image.captured(3).toInt()});
        }
        groups.append(list);
    }
    return groups;
}

QString firstDifference(const QImage& actual, const QImage& expected)
{
    // Size and format come first because the loops below use the bounds of one image for both.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    if (actual.format() != expected.format())
        return QStringLiteral("format %1, expected %2").arg(actual.format()).arg(expected.format());
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1,%2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16, QChar(u'0'))
                    .arg(expected.pixel(x, y), 8, 16, QChar(u'0'));
        }
    }
    return {};
}

QImage inRoom(const QImage& source, int factor, QPoint at)
{
    QImage room(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the transparent surround has to be filled in.
    room.fill(0);
    const QImage pixels = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height() * factor; ++y) {
        // Integer division repeats each source pixel: with factor 2, x = 0 and 1 both read column
        // 0.
        for (int x = 0; x < pixels.width() * factor; ++x)
            room.setPixel(at.x() + x, at.y() + y, pixels.pixel(x / factor, y / factor));
    }
    return room;
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Restores backwards, so that a variable set twice ends with the value it had before the first
    // set.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void ScopedEnvironment::set(const char* name, const QString& value)
{
    // Saved before the change. Whether the variable existed is kept apart from its value, since
    // unset and empty both read as an empty array. Only the name's pointer is stored, so the name
    // must outlive this object.
    m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value.toLocal8Bit());
}

ExactBuffer::ExactBuffer(QByteArrayView bytes)
    : m_data(new char[size_t(qMax<qsizetype>(bytes.size(), 1))]), m_size(bytes.size())
{
    // An empty view may have a null pointer, which must not be passed to memcpy even for zero
    // bytes.
    if (m_size > 0)
        std::memcpy(m_data.get(), bytes.data(), size_t(m_size));
}

} // namespace kestrel::icons::test
