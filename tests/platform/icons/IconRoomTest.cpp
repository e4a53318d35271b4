// Every icon is drawn into a room of 32x32, as the old system drew them: small ones enlarged by
// whole pixels and centred, large ones of any shape shrunk into it.
#include "FileBuilders.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// Four quadrants of their own colour, opaque, so that position and shape show.
QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer halves: for 21x15 the split falls at x = 10 and y = 7, so the right and
            // lower quadrants take the odd column and row. An image one row high has the two lower
            // colours only, as y >= 0 holds at once.
            const bool right = x >= width / 2, low = y >= height / 2;
            image.setPixel(x, y,
                           right ? (low ? qRgb(0, 0, 200) : qRgb(0, 160, 0))
                                 : (low ? qRgb(230, 210, 0) : qRgb(200, 0, 0)));
        }
    }
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray peWithOneGroup(const QList<QByteArray>& images)
{
    PeSpec spec;
    spec.icons = images;
    QList<quint16> ids;
    // Ids count from 1, so the image at position i in the list goes by id i + 1 in the group.
    for (int id = 1; id <= images.size(); ++id)
        ids.append(quint16(id));
    spec.groups = {ids};
    return buildPe(spec).bytes;
}

// The icon a file of these bytes gives through the path, as the program buttons ask for it.
QImage iconOfFile(const QByteArray& bytes, const char* name)
{
    // The folder goes away when this function returns, so the icon has to be loaded before that.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(name));
    // A failed write gives a null image, which the callers' ASSERT_FALSE(icon.isNull()) reports.
    if (!writeFile(path, bytes))
        return {};
    return loadIcon(path, 0);
}

// Both pictures are functions, not images: the table is built before main() runs, while fixtures
// should be read and files written inside the running test.
struct SmallCase
{
    const char* name;
    std::function<QImage()> icon;
    std::function<QImage()> expected;
};

const SmallCase kSmall[] = {
    {"sixteenPixelIcoFile", [] { return loadIcon(fixturePath("small.ico"), 0); },
     [] {
         return inRoom(sourceImage("pe-a16.png"), 2, {0, 0});
     }},
    {"sixteenPixelGroupOfAProgram",
     [] {
         // Image 1 of depths.ico is the 16x16 one with 4 bits per pixel, the same picture as
         // ico-4bit-16.png.
         return iconOfFile(peWithOneGroup({icoImages(readFile(fixturePath("depths.ico")))[1]}),
                           "a.exe");
     },
     [] {
         return inRoom(sourceImage("ico-4bit-16.png"), 2, {0, 0});
     }},
    {"tenPixelsTripledAndCentred",
     [] { return iconOfFile(peWithOneGroup({dibImage(quadrants(10, 10))}), "b.exe"); },
     [] {
         // Three is the largest whole factor that fits: 10 * 3 = 30, while 10 * 4 = 40 is too
         // much. The 2 pixels left over give a margin of 1 on each side.
         return inRoom(quadrants(10, 10), 3, {1, 1});
     }},
    {"twentyPixelsCentredAsTheyAre",
     [] { return iconOfFile(buildIco({dibImage(quadrants(20, 20))}), "c.ico"); },
     [] {
         // Doubling would need 40 pixels, so the factor stays 1 and the margin is (32 - 20) / 2 =
         // 6.
         return inRoom(quadrants(20, 20), 1, {6, 6});
     }},
    {"oddRoomLeftOverGoesRightAndDown",
     [] { return iconOfFile(buildIco({dibImage(quadrants(21, 15))}), "d.ico"); },
     [] {
         // The longer side sets the factor: 15 would fit twice, 21 would not. Across, 11 pixels
         // are left over, 5 to the left and 6 to the right; down, 17 are left over, 8 above and 9
         // below.
         return inRoom(quadrants(21, 15), 1, {5, 8});
     }},
    {"wideSmallDoubledInItsLongerSide",
     [] { return iconOfFile(buildIco({png(quadrants(16, 8))}), "e.ico"); },
     [] {
         // 16 x 8 doubled is 32 x 16, which leaves (32 - 16) / 2 = 8 rows above and below.
         return inRoom(quadrants(16, 8), 2, {0, 8});
     }},
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of SmallCase;
// without it a failure would print the raw bytes of the case.
void PrintTo(const SmallCase& c, std::ostream* out)
{
    *out << c.name;
}

class SmallIconTest : public ::testing::TestWithParam<SmallCase>
{
};

TEST_P(SmallIconTest, FillsTheRoomByWholePixels)
{
    const QImage icon = GetParam().icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(firstDifference(icon, GetParam().expected()), QString());
}

// Case names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SmallIconTest, ::testing::ValuesIn(kSmall),
                         [](const auto& test) { return std::string(test.param.name); });

// Where the opaque pixels of a picture lie.
QRect opaqueArea(const QImage& image)
{
    // Starts as a null rectangle, and each opaque pixel widens it to the bounding box of those
    // found so far. Half transparent pixels at a soft edge do not count; with no opaque pixel it
    // stays null.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

struct LargeCase
{
    const char* name;
    QSize size;
    bool asPng;
    QRect drawn; // where the shrunk image lies in the room
};

// The longer side becomes 32 and the shorter follows, rounded down but at least 1. For 194x313 the
// width is 194 * 32 / 313 = 19.8, so 19 columns, starting at (32 - 19) / 2 = 6. For 65536x1 the
// height would round to 0, so one row is kept, at (32 - 1) / 2 = 15.
const LargeCase kLarge[] = {
    {"tallerThan256", QSize(194, 313), false, QRect(6, 0, 19, 32)},
    {"tallerThan256AsPng", QSize(194, 313), true, QRect(6, 0, 19, 32)},
    {"widerThan256", QSize(512, 128), false, QRect(0, 12, 32, 8)},
    {"aLineOfTheMostPixels", QSize(65536, 1), false, QRect(0, 15, 32, 1)},
};

void PrintTo(const LargeCase& c, std::ostream* out)
{
    *out << c.name;
}

class LargeIconTest : public ::testing::TestWithParam<LargeCase>
{
};

TEST_P(LargeIconTest, IsShrunkIntoTheRoom)
{
    const LargeCase& c = GetParam();
    const QImage source = quadrants(c.size.width(), c.size.height());
    const QByteArray image = c.asPng ? png(source) : dibImage(source);
    // The group lists the same image twice, so the expected result holds whichever of the two is
    // chosen.
    const QImage icon = iconOfFile(peWithOneGroup({image, image}), "large.exe");
    ASSERT_FALSE(icon.isNull());
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(opaqueArea(icon), c.drawn);
    // A single row has no upper quadrants, and a step inwards from its corners would leave the
    // drawn area.
    if (c.drawn.height() > 1) {
        // The quadrants keep their places.
        const QPoint topLeft = c.drawn.topLeft() + QPoint(1, 1);
        // bottomRight() is the last pixel inside the rectangle. For QRect(6, 0, 19, 32) it is (24,
        // 31), so the pixels compared are (7, 1) and (23, 30).
        const QPoint bottomRight = c.drawn.bottomRight() - QPoint(1, 1);
        EXPECT_EQ(icon.pixel(topLeft), qRgb(200, 0, 0));
        EXPECT_EQ(icon.pixel(bottomRight), qRgb(0, 0, 200));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeIconTest, ::testing::ValuesIn(kLarge),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LargeIcon, MorePixelsThanTheLargestIconImageAreRefused)
{
    // 256 x 256 pixels in any shape are read; one row or column more is not.
    for (const QSize size : {QSize(256, 256), QSize(128, 512)}) {
        const QByteArray dib = dibImage(quadrants(size.width(), size.height()));
        ASSERT_TRUE(readImageInfo(dib)) << size.width() << "x" << size.height();
        EXPECT_FALSE(drawingImage(IconGroup{{dib}}).isNull());
    }
    // The limit is on the product, 65536: these have 65792, 65664 and 65537 pixels.
    for (const QSize size : {QSize(257, 256), QSize(128, 513), QSize(65537, 1)}) {
        const QByteArray dib = dibImage(quadrants(size.width(), size.height()));
        EXPECT_FALSE(readImageInfo(dib)) << size.width() << "x" << size.height();
        EXPECT_TRUE(drawingImage(IconGroup{{dib}}).isNull());
        const QByteArray asPng = png(quadrants(size.width(), size.height()));
        EXPECT_FALSE(readImageInfo(asPng)) << size.width() << "x" << size.height();
        // The PNG is handed to the decoder directly, so the limit has to hold there too and not
        // only in the choice of an image.
        EXPECT_TRUE(decodeIconImage(asPng).isNull());
    }
}

} // namespace
