#pragma once

#include "platform/linux/icons/IconResources.h"

#include <QByteArrayView>
#include <QImage>
#include <optional>

// The images inside icons: DIBs (BITMAPINFOHEADER with the height doubled for the AND mask) and
// PNGs. Safe on any input.
namespace kestrel::icons {

// The most pixels an image may have: as many as the largest image an icon directory entry can
// name (256 x 256), in any shape, so that a tall or wide image of no more work is read too.
inline constexpr qint64 kMaxImagePixels = qint64(256) * 256;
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

// The index in group.images of the image to draw in kDrawSize x kDrawSize: the largest that fills
// it as it is (kDrawSize on its longer side), else the one larger than that which needs the least
// shrinking, and only when every image is smaller, the largest of them; the most colours among
// images of one size. -1 if none.
int chooseImage(const IconGroup& group);

// The image drawn into a room of kDrawSize x kDrawSize, as every icon was drawn on the old
// system: one smaller than the room enlarged by the largest whole factor that fits (each pixel
// a square of pixels, no blur), one larger shrunk to fit (a slight shrink keeps its pixels
// sharp, a large one is smoothed), and centred where it still does not fill the room, an odd
// pixel left over below and to the right; the rest is transparent. ARGB32_Premultiplied.
QImage fitToDrawSize(const QImage& image);

// The chosen image at its own size; when it cannot be decoded, the next best one, until a few
// images' worth of pixels were decoded. Null when no image of the group decodes.
QImage chosenImage(const IconGroup& group);

// The chosen image fitted to the room; null when no image of the group decodes.
QImage drawingImage(const IconGroup& group);

} // namespace kestrel::icons
