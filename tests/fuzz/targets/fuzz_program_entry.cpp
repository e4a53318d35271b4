// A program entry of any bytes: parsing never fails, and the parts it finds are the entry's.
#include "programs/ProgramEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const kestrel::ProgramEntry e = kestrel::parseProgramEntry(value);
    // The command is the text before the first "|", and the path is taken from it.
    if (!value.startsWith(e.command) || e.command.contains(QLatin1Char('|')))
        std::abort();
    if (!e.command.contains(e.programPath) && !e.command.startsWith(QLatin1Char('"')))
        std::abort();
    (void)e.iconNumber();
    return 0;
}
