// A desktop entry of any bytes, and the Exec words taken from it.
#include "platform/linux/icons/DesktopIcons.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const kestrel::icons::DesktopEntry entry = kestrel::icons::parseDesktopEntry(text);
    (void)kestrel::icons::splitExec(entry.exec);
    (void)kestrel::icons::execProgram(entry.exec);
    return 0;
}
