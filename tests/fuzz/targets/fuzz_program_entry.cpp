// A program entry of any bytes, as the settings store gives it (bytes that are not UTF-8 kept
// as they are): parsing never fails, the parts it finds are the entry's, and the title keeps
// the bytes it holds when it is put in capitals.
#include "platform/RawBytes.h"
#include "programs/ProgramEntry.h"

#include <QStringList>
#include <cstdlib>

namespace {

// The bytes a text keeps that are not UTF-8, in their order.
QByteArray keptBytes(const QString& s)
{
    QByteArray kept;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !s[i - 1].isHighSurrogate()))
            kept += char(u - 0xDC00);
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    const QString value = kestrel::decodeRawBytes(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const kestrel::ProgramEntry e = kestrel::parseProgramEntry(value);
    // The command is the text before the first "|", and the path is taken from it.
    if (!value.startsWith(e.command) || e.command.contains(QLatin1Char('|')))
        std::abort();
    if (!e.command.contains(e.programPath) && !e.command.startsWith(QLatin1Char('"')))
        std::abort();
    const QString titleField = value.section(QLatin1Char('|'), 2, 2);
    if (e.hasTitle && keptBytes(e.title) != keptBytes(titleField))
        std::abort();
    (void)e.iconNumber();
    return 0;
}
