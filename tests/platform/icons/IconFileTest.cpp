/*
 * Checks the reading of undamaged .ico files against the PNG images they were packed from. The
 * table kEntries describes each image of depths.ico, and two parameterised tests run over it: one
 * decodes the image by itself, the other draws it as the single image of an icon. The remaining
 * tests look at the icon as a whole: how many images it has, which one is chosen, and what happens
 * when one is missing or slightly too large. Groups hold views, so each test keeps the file's
 * bytes alive while it uses them.
 */
#include "FileBuilders.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// depths.ico, packed by icotool at build time, one image per colour depth and kind.
struct IcoEntry
{
    // Position in the file's directory, which is also the position in the group's images while
    // none is left out.
    int index;
    const char* source;
    int bitsPerPixel;
    bool png;
    // Drawn alone: each pixel a factor x factor square from (at, at) of the 32x32 room; 0 for an
    // image larger than the room, which is shrunk.
    int factor;
    int at;
};

// The place follows from the size: 16 pixels doubled fill the 32, so at is 0; 20 pixels stay as
// they are with (32 - 20) / 2 = 6 free on each side, and 24 pixels with 4. The images of 33, 48
// and 256 pixels are larger than the room and have factor 0.
const IcoEntry kEntries[] = {
    {0, "ico-1bit-33.png", 1, false, 0, 0},   {1, "ico-4bit-16.png", 4, false, 2, 0},
    {2, "ico-8bit-32.png", 8, false, 1, 0},   {3, "ico-24bit-20.png", 24, false, 1, 6},
    {4, "ico-32bit-32.png", 32, false, 1, 0}, {5, "ico-32bit-48.png", 32, false, 0, 0},
    {6, "ico-png-256.png", 32, true, 0, 0},   {7, "ico-32bit-24.png", 32, false, 1, 4},
};

void PrintTo(const IcoEntry& entry, std::ostream* out)
{
    *out << entry.source;
}

class IcoEntryTest : public ::testing::TestWithParam<IcoEntry>
{
};

TEST(IcoFile, IsOneIconMadeOfTheImagesIcotoolLists)
{
    QString error;
    const QByteArray listing =
        runTool(QStringLiteral(KESTREL_ICOTOOL), {"-l", fixturePath("depths.ico")}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The multiline option lets ^ match at the start of each line; without it at most one image
    // would be counted.
    const int listed = int(QString::fromUtf8(listing).count(
        QRegularExpression("^--icon", QRegularExpression::MultilineOption)));
    EXPECT_EQ(listed, int(std::size(kEntries)));
    const QByteArray file = readFile(fixturePath("depths.ico"));
    EXPECT_EQ(detectIconFileKind(file), IconFileKind::IconFile);
    EXPECT_EQ(icoIcon(file).images.size(), listed);
    // An .ico file is one icon however many images it holds, so index 1 below is already past the
    // end.
    EXPECT_EQ(countIcons(fixturePath("depths.ico")), 1);
    // The largest image that fits 32x32, with the most colours of the two that size.
    EXPECT_EQ(
        firstDifference(loadIcon(fixturePath("depths.ico"), 0), sourceImage("ico-32bit-32.png")),
        QString());
    EXPECT_TRUE(loadIcon(fixturePath("depths.ico"), 1).isNull());
}

// sizes.ico: the usual 16, 32 and 48 pixels of one picture, smallest first.
TEST(IcoFile, OfSeveralSizesShowsTheOneThatFits)
{
    const QString path = fixturePath("sizes.ico");
    EXPECT_EQ(countIcons(path), 1);
    EXPECT_EQ(firstDifference(loadIcon(path, 0), sourceImage("pe-a32.png")), QString());
    EXPECT_TRUE(loadIcon(path, 1).isNull());
}

TEST_P(IcoEntryTest, DecodesToTheSourcePixels)
{
    const IcoEntry entry = GetParam();
    const QByteArray file = readFile(fixturePath("depths.ico"));
    const IconGroup icon = icoIcon(file); // views into file
    // Must stop the test here, because the next line indexes the list.
    ASSERT_GT(icon.images.size(), entry.index);
    const QByteArrayView bytes = icon.images[entry.index];
    const std::optional<ImageInfo> info = readImageInfo(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bitsPerPixel, entry.bitsPerPixel);
    EXPECT_EQ(info->png, entry.png);
    const QImage source = sourceImage(entry.source);
    EXPECT_EQ(QSize(info->width, info->height), source.size());
    EXPECT_EQ(firstDifference(decodeIconImage(bytes), source), QString());
}

TEST_P(IcoEntryTest, AloneFillsTheRoomOfAnIconOrIsCentredInIt)
{
    const IcoEntry entry = GetParam();
    const QByteArray file = readFile(fixturePath("depths.ico"));
    const IconGroup all = icoIcon(file);
    ASSERT_GT(all.images.size(), entry.index);
    // With one image in the group there is no choice to make, so this shows how that image alone
    // is placed.
    const QImage icon = drawingImage(IconGroup{{all.images[entry.index]}});
    const QImage source = sourceImage(entry.source);
    // A shrunk image has no exact source to compare with, so just its size and format are checked.
    if (entry.factor > 0) {
        EXPECT_EQ(firstDifference(icon, inRoom(source, entry.factor, {entry.at, entry.at})),
                  QString());
    } else {
        EXPECT_EQ(icon.size(), QSize(32, 32));
        EXPECT_EQ(icon.format(), QImage::Format_ARGB32_Premultiplied);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, IcoEntryTest, ::testing::ValuesIn(kEntries), [](const auto& test) {
    // Test names may not contain dashes or dots: "ico-1bit-33.png" becomes "ico1bit33".
    return QString::fromLatin1(test.param.source).chopped(4).remove(u'-').toStdString();
});

// One bad entry costs the icon that image and no more: 7 of 8 remain, and the 8-bit image of 32x32
// is drawn in place of the 32-bit one.
TEST(IcoFile, ImageWithDataOutsideTheFileIsLeftOut)
{
    QByteArray ico = readFile(fixturePath("depths.ico"));
    // The whole directory, 134 bytes, must be there before an entry is overwritten.
    ASSERT_GT(ico.size(), 6 + 16 * 8);
    // Entry 4 begins at 6 + 64 = 70 and its data offset is 12 bytes in, at 82.
    putU32(ico, 6 + 16 * 4 + 12, 0x7fffff00); // the 32x32 32-bit image now starts past the end
    EXPECT_EQ(countIconsInData(ico), 1);
    EXPECT_EQ(icoIcon(ico).images.size(), 7);
    EXPECT_EQ(firstDifference(loadIconFromData(ico, 0), sourceImage("ico-8bit-32.png")), QString());
}

TEST(IcoFile, ASlightlyLargerImageIsShrunkWithoutBlending)
{
    // 33x33 in 1 bit: shrunk to 32x32 it keeps exactly its two colours and transparency.
    const QByteArray file = readFile(fixturePath("depths.ico"));
    const IconGroup all = icoIcon(file);
    ASSERT_EQ(all.images.size(), 8);
    const QImage icon = drawingImage(IconGroup{{all.images[0]}});
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // The sets hold colours with their alpha. Blending two neighbours would give a colour that the
    // source does not have.
    QSet<QRgb> expected, found;
    const QImage source = sourceImage("ico-1bit-33.png");
    for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 33; ++x)
            expected.insert(source.pixel(x, y));
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            found.insert(icon.pixel(x, y));
    }
    // A subset is enough, since shrinking drops pixels and may lose a colour, but must not add
    // one.
    EXPECT_TRUE(expected.contains(found)) << found.size() << " colours";
}

} // namespace
