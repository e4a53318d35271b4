// Any bytes as a Windows program, library or .ico file: counting and loading every icon stays
// within the parser's limits.
#include "platform/linux/icons/FileIcons.h"

#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), qsizetype(size));
    const int count = kestrel::icons::countIconsInData(file);
    if (count < 0)
        std::abort();
    for (int i = 0; i < count && i < 64; ++i) {
        const QImage image = kestrel::icons::loadIconFromData(file, i);
        if (!image.isNull() && (image.width() > 32 || image.height() > 32))
            std::abort();
    }
    return 0;
}
