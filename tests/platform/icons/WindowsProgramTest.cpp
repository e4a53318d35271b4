/*
 * Checks the icons read from Windows programs against two independent references: what wrestool
 * and icotool list, and the PNG pictures the icons were made from. The parameterised tests run the
 * same checks on a 64-bit and a 32-bit fixture, and a separate test confirms that the two really
 * differ in width. The last test builds its own files, in which groups share images and list them
 * out of numeric order.
 */
#include "FileBuilders.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// The fixture programs are linked at build time from icons.rc: ZETA (16x16 and 32x32, 32-bit),
// 2 (32x32, 8-bit), 5 (48x48, 24-bit), in that directory order.
class WindowsProgramTest : public ::testing::TestWithParam<const char*>
{
protected:
    QString path() const { return fixturePath(QString::fromLatin1(GetParam())); }
};

TEST_P(WindowsProgramTest, CountAndImageSizesMatchWrestool)
{
    QString error;
    const QList<QList<ReferenceImage>> reference = wrestoolGroups(path(), &error);
    // Checked before the list, because a failed tool run can leave the list empty or some groups
    // without images.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(reference.size(), 3); // the fixture is what the test expects

    const QByteArray file = readFile(path());
    EXPECT_EQ(detectIconFileKind(file), IconFileKind::PortableExecutable);
    EXPECT_EQ(countIcons(path()), reference.size());
    ASSERT_EQ(iconCount(file), reference.size());
    for (int i = 0; i < iconCount(file); ++i) {
        QList<ReferenceImage> ours;
        // The lists are compared whole, so the order of the images within a group counts as well
        // as their sizes and depths.
        for (const QByteArrayView image : iconGroup(file, i).images) {
            const std::optional<ImageInfo> info = readImageInfo(image);
            ASSERT_TRUE(info) << "group " << i;
            ours.append({info->width, info->height, info->bitsPerPixel});
        }
        EXPECT_EQ(ours, reference[i]) << "group " << i;
    }
}

TEST_P(WindowsProgramTest, IconsAreTheSourceImagesInDirectoryOrder)
{
    // ZETA: the 32x32 image of the two, with its alpha channel.
    const QImage first = loadIcon(path(), 0);
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(firstDifference(first, sourceImage("pe-a32.png")), QString());
    // 2: 8 bits per pixel, transparent ring from the AND mask.
    EXPECT_EQ(firstDifference(loadIcon(path(), 1), sourceImage("pe-c32.png")), QString());
    // Checked apart from the comparison, which would also pass if both pictures had lost their
    // transparency.
    EXPECT_EQ(qAlpha(loadIcon(path(), 1).pixel(0, 0)), 0);
}

TEST_P(WindowsProgramTest, LargerIconIsScaledTo32)
{
    const QImage scaled = loadIcon(path(), 2);
    ASSERT_EQ(scaled.size(), QSize(32, 32));
    const QImage source = sourceImage("pe-b48.png");
    // Solid quadrants keep their colour at their centres.
    for (const QPoint centre : {QPoint(8, 8), QPoint(24, 8), QPoint(8, 24), QPoint(24, 24)})
        EXPECT_EQ(scaled.pixel(centre), source.pixel(centre * 3 / 2)) << centre.x() << centre.y();
    // The corner must not become fully opaque when the picture is scaled.
    EXPECT_LT(qAlpha(scaled.pixel(0, 0)), 255);
}

TEST_P(WindowsProgramTest, IndexOutsideTheIconsGivesNoImage)
{
    // One below the range, the first index past the three icons, and one far outside.
    for (const int index : {-1, 3, 1000})
        EXPECT_TRUE(loadIcon(path(), index).isNull()) << index;
}

// Test names may hold only letters, digits and underscores, so the first nine characters are used:
// "program64" and "library32", without the dot and extension.
INSTANTIATE_TEST_SUITE_P(Fixtures, WindowsProgramTest,
                         ::testing::Values("program64.exe", "library32.dll"),
                         [](const auto& test) { return std::string(test.param).substr(0, 9); });

TEST(WindowsProgramFixtures, AreBothPeWidths)
{
    // Optional header magic: 0x20b for PE32+, 0x10b for PE32.
    const auto magic = [](const QByteArray& file) {
        // The little-endian offset of the PE signature is stored at 0x3c; its low two bytes are
        // enough for an offset below 64 KiB. The optional header follows 4 signature bytes and 20
        // bytes of file header, hence pe + 24.
        const qsizetype pe = qsizetype(quint8(file[0x3c])) | qsizetype(quint8(file[0x3d])) << 8;
        return quint8(file[pe + 24]) | quint8(file[pe + 25]) << 8;
    };
    EXPECT_EQ(magic(readFile(fixturePath("program64.exe"))), 0x20b);
    EXPECT_EQ(magic(readFile(fixturePath("library32.dll"))), 0x10b);
}

TEST(HandMadePe, MatchesWrestoolAndKeepsGroupOrder)
{
    const QList<QByteArray> images = icoImages(readFile(fixturePath("depths.ico")));
    ASSERT_EQ(images.size(), 8);
    for (const bool pe32Plus : {true, false}) {
        PeSpec spec;
        spec.pe32Plus = pe32Plus;
        spec.icons = {images[4], images[1], images[3]}; // 32x32, 16x16, 20x20
        // The numbers count from 1 into spec.icons. Group {3} holds only the 20x20 image, {2, 1}
        // the 16x16 and the 32x32, and {1} shares the 32x32 with the group before it.
        spec.groups = {{3}, {2, 1}, {1}};
        const QTemporaryDir folder;
        const QString path = folder.filePath("handmade.exe");
        ASSERT_TRUE(writeFile(path, buildPe(spec).bytes));
        QString error;
        const QList<QList<ReferenceImage>> reference = wrestoolGroups(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(reference.size(), 3);
        EXPECT_EQ(countIcons(path), 3);
        // The 20x20 image is not enlarged but centred in the 32x32 picture, with a margin of (32 -
        // 20) / 2 = 6.
        EXPECT_EQ(
            firstDifference(loadIcon(path, 0), inRoom(sourceImage("ico-24bit-20.png"), 1, {6, 6})),
            QString());
        // The 32x32 image is chosen although the group lists the 16x16 one first.
        EXPECT_EQ(firstDifference(loadIcon(path, 1), sourceImage("ico-32bit-32.png")), QString());
        EXPECT_EQ(firstDifference(loadIcon(path, 2), sourceImage("ico-32bit-32.png")), QString());
    }
}

} // namespace
