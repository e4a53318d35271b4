#include "platform/linux/icons/IconImage.h"

#include "platform/linux/icons/ByteReader.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <array>

namespace kestrel::icons {

namespace {

const QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr int kPngAllocationLimitMb = 8; // the largest image needs a quarter of one
constexpr qsizetype kMaxPngBytes = qsizetype(2) << 20;

struct DibHeader
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    quint64 paletteOffset = 0;
    int paletteCount = 0;
    quint64 bitsOffset = 0;
};

bool withinPixelBound(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width * height <= kMaxImagePixels;
}

std::optional<DibHeader> readDibHeader(ByteReader& reader)
{
    constexpr quint32 kInfoHeaderSize = 40;     // BITMAPINFOHEADER
    constexpr quint32 kLargestHeaderSize = 124; // BITMAPV5HEADER
    const quint32 headerSize = reader.u32(0);
    const qint32 width = reader.i32(4);
    const qint32 doubledHeight = reader.i32(8); // the colour bitmap and the AND mask
    const int bitsPerPixel = reader.u16(14);
    const quint32 compression = reader.u32(16);
    const quint32 colorsUsed = reader.u32(32);
    if (!reader.ok() || headerSize < kInfoHeaderSize || headerSize > kLargestHeaderSize)
        return std::nullopt;
    if (width < 1 || doubledHeight < 2 || !withinPixelBound(width, doubledHeight / 2) ||
        compression != 0 /* BI_RGB */)
        return std::nullopt;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return std::nullopt;
    // A colour table follows the header: 2^bpp entries unless colorsUsed says otherwise, and
    // only colorsUsed entries (usually none) for the direct-colour depths.
    const quint32 paletteCount =
        colorsUsed != 0 ? colorsUsed : (bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0u);
    if (paletteCount > 256)
        return std::nullopt;
    DibHeader header;
    header.width = width;
    header.height = doubledHeight / 2;
    header.bitsPerPixel = bitsPerPixel;
    header.paletteOffset = headerSize;
    header.paletteCount = bitsPerPixel <= 8 ? int(paletteCount) : 0;
    header.bitsOffset = headerSize + quint64(paletteCount) * 4;
    return header;
}

std::optional<ImageInfo> readPngInfo(ByteReader& reader)
{
    if (!reader.startsWithAt(0, kPngSignature) || !reader.startsWithAt(12, "IHDR"))
        return std::nullopt;
    const quint32 width = reader.u32BigEndian(16);
    const quint32 height = reader.u32BigEndian(20);
    const int bitDepth = reader.u8(24);
    const int colorType = reader.u8(25);
    if (!reader.ok() || !withinPixelBound(width, height))
        return std::nullopt;
    int channels = 0;
    switch (colorType) {
    case 0: // grey
    case 3: // palette
        channels = 1;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 6: // RGBA
        channels = 4;
        break;
    default:
        return std::nullopt;
    }
    return ImageInfo{int(width), int(height), bitDepth * channels, true};
}

QImage decodeDib(ByteReader& reader, const DibHeader& header)
{
    const int width = header.width;
    const int height = header.height;
    const int bpp = header.bitsPerPixel;
    const quint64 stride = ((quint64(width) * bpp + 31) / 32) * 4;
    const quint64 maskStride = ((quint64(width) + 31) / 32) * 4;
    const QByteArrayView bits = reader.slice(header.bitsOffset, stride * height);
    const QByteArrayView palette =
        reader.slice(header.paletteOffset, quint64(header.paletteCount) * 4);
    if (!reader.ok())
        return {};
    // Without its AND mask (a cut-off file) an image is drawn opaque.
    const QByteArrayView mask =
        reader.contains(header.bitsOffset + stride * height, maskStride * height)
            ? reader.slice(header.bitsOffset + stride * height, maskStride * height)
            : QByteArrayView();

    std::array<QRgb, 256> colors{};
    colors.fill(qRgb(0, 0, 0));
    const auto* paletteBytes = reinterpret_cast<const uchar*>(palette.data());
    for (int i = 0; i < header.paletteCount; ++i)
        colors[i] = qRgb(paletteBytes[4 * i + 2], paletteBytes[4 * i + 1], paletteBytes[4 * i]);

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    bool hasAlpha = false;
    const auto* data = reinterpret_cast<const uchar*>(bits.data());
    for (int y = 0; y < height; ++y) {
        const uchar* row = data + quint64(height - 1 - y) * stride; // rows are stored bottom-up
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 1:
                out[x] = colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                out[x] = colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0f];
                break;
            case 8:
                out[x] = colors[row[x]];
                break;
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default:
                out[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
                hasAlpha = hasAlpha || row[4 * x + 3] != 0;
                break;
            }
        }
    }

    // A 32-bit image with an alpha channel ignores the mask; one whose alpha is all 0 is an old
    // style image that relies on it.
    if (!hasAlpha) {
        const auto* maskBytes = reinterpret_cast<const uchar*>(mask.data());
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uchar* maskRow =
                mask.isEmpty() ? nullptr : maskBytes + quint64(height - 1 - y) * maskStride;
            for (int x = 0; x < width; ++x) {
                const bool transparent = maskRow && (maskRow[x >> 3] & (0x80 >> (x & 7)));
                out[x] = transparent ? 0 : (out[x] | 0xff000000u);
            }
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage decodePng(QByteArrayView bytes)
{
    // Read in place, not copied; a PNG of an icon needs far fewer bytes than this, so an entry
    // that claims a large part of a large file is cut.
    QByteArray data = QByteArray::fromRawData(bytes.data(), qMin(bytes.size(), kMaxPngBytes));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAllocationLimit(kPngAllocationLimitMb);
    const QSize size = reader.size();
    if (!size.isValid() || !withinPixelBound(size.width(), size.height()))
        return {};
    const QImage image = reader.read();
    if (image.isNull() || !withinPixelBound(image.width(), image.height()))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Indices of the decodable-looking images of a group, best for drawing in kDrawSize first: the
// images that fill the room as they are (their longer side kDrawSize), largest first; then those
// larger than the room, least shrunk first; only then the smaller ones, which are enlarged,
// largest first. The most colours first among equals.
QList<int> rankedImages(const IconGroup& group)
{
    enum class Fit
    {
        Fills,
        Larger,
        Smaller
    };
    struct Candidate
    {
        int index;
        Fit fit;
        int side; // the longer side
        int area;
        int bitsPerPixel;
    };
    QList<Candidate> candidates;
    for (int i = 0; i < group.images.size(); ++i) {
        const std::optional<ImageInfo> info = readImageInfo(group.images[i]);
        if (!info)
            continue;
        const int side = qMax(info->width, info->height);
        const Fit fit = side > kDrawSize    ? Fit::Larger
                        : side == kDrawSize ? Fit::Fills
                                            : Fit::Smaller;
        candidates.append({i, fit, side, info->width * info->height, info->bitsPerPixel});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.fit != b.fit)
                             return a.fit < b.fit;
                         if (a.fit == Fit::Larger && a.side != b.side)
                             return a.side < b.side;
                         if (a.area != b.area)
                             return a.area > b.area;
                         return a.bitsPerPixel > b.bitsPerPixel;
                     });
    QList<int> order;
    for (const Candidate& candidate : std::as_const(candidates))
        order.append(candidate.index);
    return order;
}

} // namespace

std::optional<ImageInfo> readImageInfo(QByteArrayView image)
{
    ByteReader reader(image);
    if (reader.startsWithAt(0, kPngSignature))
        return readPngInfo(reader);
    const std::optional<DibHeader> header = readDibHeader(reader);
    if (!header)
        return std::nullopt;
    return ImageInfo{header->width, header->height, header->bitsPerPixel, false};
}

QImage decodeIconImage(QByteArrayView image)
{
    ByteReader reader(image);
    if (reader.startsWithAt(0, kPngSignature)) {
        if (!readPngInfo(reader))
            return {};
        return decodePng(image);
    }
    const std::optional<DibHeader> header = readDibHeader(reader);
    if (!header)
        return {};
    return decodeDib(reader, *header);
}

int chooseImage(const IconGroup& group)
{
    const QList<int> order = rankedImages(group);
    return order.isEmpty() ? -1 : order.first();
}

QImage fitToDrawSize(const QImage& original)
{
    if (original.isNull())
        return {};
    // In full colour: a palette image would be scaled back into its palette, dithered.
    QImage image = original.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int factor = 1;
    if (image.width() <= kDrawSize && image.height() <= kDrawSize) {
        factor = qMin(kDrawSize / image.width(), kDrawSize / image.height());
    } else {
        const QSize size =
            image.size().scaled(kDrawSize, kDrawSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // Shrinking to less than four fifths is large enough to smooth; a slight shrink keeps
        // the pixels sharp.
        const bool largeShrink =
            image.width() * 4 > size.width() * 5 || image.height() * 4 > size.height() * 5;
        image = image.scaled(size, Qt::IgnoreAspectRatio,
                             largeShrink ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    if (factor == 1 && image.size() == QSize(kDrawSize, kDrawSize))
        return image;
    QImage room(kDrawSize, kDrawSize, QImage::Format_ARGB32_Premultiplied);
    room.fill(0);
    const int width = image.width() * factor;
    const int height = image.height() * factor;
    const int left = (kDrawSize - width) / 2;
    const int top = (kDrawSize - height) / 2;
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y / factor));
        auto* out = reinterpret_cast<QRgb*>(room.scanLine(top + y)) + left;
        for (int x = 0; x < width; ++x)
            out[x] = in[x / factor];
    }
    return room;
}

QImage chosenImage(const IconGroup& group)
{
    // A group of damaged images is tried only until this many pixels have been decoded.
    constexpr qint64 kMaxDecodedPixels = 4 * kMaxImagePixels;
    qint64 decoded = 0;
    for (const int index : rankedImages(group)) {
        const std::optional<ImageInfo> info = readImageInfo(group.images[index]);
        decoded += qint64(info->width) * info->height;
        if (decoded > kMaxDecodedPixels)
            break;
        QImage image = decodeIconImage(group.images[index]);
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage drawingImage(const IconGroup& group)
{
    return fitToDrawSize(chosenImage(group));
}

} // namespace kestrel::icons
