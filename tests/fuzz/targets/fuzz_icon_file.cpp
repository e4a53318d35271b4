// Any bytes as a Windows program, library or .ico file: the icon count stays within its bound,
// each icon is built alone from views into the input and drawn into 32x32, and no input costs
// more than a few megabytes of memory.
#include "AllocationPeak.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconResources.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>

using namespace kestrel::icons;

namespace {

constexpr long long kMaxBytesPerInput = 16 << 20;
constexpr int kFirstIcons = 8; // and the last: crafted files list thousands

void check(bool ok, const char* broken)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", broken);
        std::abort();
    }
}

void checkIcon(QByteArrayView file, int index)
{
    const IconGroup group = iconGroup(file, index);
    check(group.images.size() <= kMaxImagesPerGroup, "more images in an icon than the cap");
    for (const QByteArrayView image : group.images)
        check(image.data() >= file.data() &&
                  image.data() + image.size() <= file.data() + file.size(),
              "an image outside the file");
    const QImage drawn = loadIconFromData(file, index);
    check(drawn.isNull() || !group.images.isEmpty(), "an icon drawn without images");
    check(drawn.isNull() || (drawn.size() == QSize(32, 32) &&
                             drawn.format() == QImage::Format_ARGB32_Premultiplied),
          "an icon not drawn into 32x32 or of another format");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), qsizetype(size));
    const kestrel::icons::test::AllocationPeak peak;
    const int count = countIconsInData(file);
    check(count >= 0 && count <= kMaxIcons, "icon count out of bounds");
    check(detectIconFileKind(file) != IconFileKind::IconFile || count == 1,
          "an .ico file that is not one icon");
    for (int i = 0; i < count && i < kFirstIcons; ++i)
        checkIcon(file, i);
    if (count > kFirstIcons)
        checkIcon(file, count - 1);
    check(iconGroup(file, count).images.isEmpty() && loadIconFromData(file, count).isNull() &&
              loadIconFromData(file, -1).isNull(),
          "an icon past the count");
    check(peak.bytes() < kMaxBytesPerInput, "one input took more than 16 MB");
    return 0;
}
