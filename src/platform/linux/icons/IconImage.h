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

// The index in group.images of the image to draw in kDrawSize x kDrawSize: the largest that fits,
// else the one that needs the least shrinking; the most colours among images of one size. -1 if
// none.
int chooseImage(const IconGroup& group);

// The image at its own size when it fits into kDrawSize x kDrawSize, else shrunk to fit (a
// slight shrink keeps its pixels sharp, a large one is smoothed); ARGB32_Premultiplied.
QImage fitToDrawSize(const QImage& image);

// The chosen image, fitted; when it cannot be decoded, the next best one, until a few images'
// worth of pixels were decoded. Null when no image of the group decodes.
QImage drawingImage(const IconGroup& group);

} // namespace kestrel::icons
