// A settings file of any bytes: a key is read, written and read back. The written key reads
// back as written, and no other line of the file changes.
#include "foundation/IniFile.h"

#include <QList>
#include <cstdlib>

namespace {

// The lines of a file without their line ends.
QList<QByteArray> linesOf(QByteArray content)
{
    if (content.endsWith('\n'))
        content.chop(1);
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace kestrel::ini;
    (void)readValue(content, QStringLiteral("Startup"), QStringLiteral("Exit_Option"));
    const QByteArray written =
        writeValue(content, QStringLiteral("Startup"), QStringLiteral("Time_Display"),
                   QStringLiteral("3"));
    const auto back = readValue(written, QStringLiteral("Startup"), QStringLiteral("Time_Display"));
    if (!back || *back != QStringLiteral("3"))
        std::abort();
    // Apart from the key's own line (and a new section line with a blank line before it),
    // the file is what it was: the lines before and after the change match.
    const QList<QByteArray> before = linesOf(content);
    const QList<QByteArray> after = linesOf(written);
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const qsizetype removed = before.size() - head - tail;
    const qsizetype added = after.size() - head - tail;
    if (removed > 1 || added > 3)
        std::abort();
    return 0;
}
