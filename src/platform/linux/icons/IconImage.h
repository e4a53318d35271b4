#pragma once

#include "platform/linux/icons/IconResources.h"

#include <QByteArrayView>
#include <QImage>
#include <optional>

// The images inside icons: DIBs (BITMAPINFOHEADER with the height doubled for the AND mask) and
// PNGs. Safe on any input.
namespace kestrel::icons {

inline constexpr int kMaxImageSide = 256; // what an icon directory entry can express
inline constexpr int kDrawSize = 32;

struct ImageInfo
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool png = false;
};

// Size and colour depth from the image's own header; nullopt when it is not an image we decode.
std::optional<ImageInfo> readImageInfo(QByteArrayView image);

// The image at its own size, ARGB32_Premultiplied; null when it cannot be decoded.
QImage decodeIconImage(QByteArrayView image);

// The index in group.images of the image to draw at 32x32: exactly 32x32 with the most colours,
// else the nearest size (the larger one of two equally near), then the most colours. -1 if none.
int chooseImage(const IconGroup& group);

// The chosen image, scaled down to fit 32x32 when it is larger; when it cannot be decoded, the
// next best one. Null when no image of the group decodes.
QImage drawingImage(const IconGroup& group);

} // namespace kestrel::icons
