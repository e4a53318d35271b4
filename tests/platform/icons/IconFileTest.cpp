#include "FileBuilders.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// depths.ico, packed by icotool at build time, one image per colour depth and kind.
struct IcoEntry
{
    int index;
    const char* source;
    int bitsPerPixel;
    bool png;
};

const IcoEntry kEntries[] = {
    {0, "ico-1bit-33.png", 1, false},   {1, "ico-4bit-16.png", 4, false},
    {2, "ico-8bit-32.png", 8, false},   {3, "ico-24bit-20.png", 24, false},
    {4, "ico-32bit-32.png", 32, false}, {5, "ico-32bit-48.png", 32, false},
    {6, "ico-png-256.png", 32, true},   {7, "ico-32bit-24.png", 32, false},
};

void PrintTo(const IcoEntry& entry, std::ostream* out)
{
    *out << entry.source;
}

class IcoEntryTest : public ::testing::TestWithParam<IcoEntry>
{
};

TEST(IcoFile, CountIsTheNumberOfImagesIcotoolLists)
{
    QString error;
    const QByteArray listing =
        runTool(QStringLiteral(KESTREL_ICOTOOL), {"-l", fixturePath("depths.ico")}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const int listed = int(QString::fromUtf8(listing).count(
        QRegularExpression("^--icon", QRegularExpression::MultilineOption)));
    EXPECT_EQ(listed, int(std::size(kEntries)));
    EXPECT_EQ(countIcons(fixturePath("depths.ico")), listed);
    EXPECT_EQ(detectIconFileKind(readFile(fixturePath("depths.ico"))), IconFileKind::IconFile);
}

TEST_P(IcoEntryTest, DecodesToTheSourcePixels)
{
    const IcoEntry entry = GetParam();
    const QByteArray file = readFile(fixturePath("depths.ico"));
    const QList<IconGroup> icons = icoIconGroups(file); // views into file
    ASSERT_GT(icons.size(), entry.index);
    ASSERT_EQ(icons[entry.index].images.size(), 1);
    const QByteArrayView bytes = icons[entry.index].images.first();
    const std::optional<ImageInfo> info = readImageInfo(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bitsPerPixel, entry.bitsPerPixel);
    EXPECT_EQ(info->png, entry.png);
    const QImage source = sourceImage(entry.source);
    EXPECT_EQ(QSize(info->width, info->height), source.size());
    EXPECT_EQ(firstDifference(decodeIconImage(bytes), source), QString());
}

TEST_P(IcoEntryTest, LoadIconFitsInto32)
{
    const IcoEntry entry = GetParam();
    const QImage icon = loadIcon(fixturePath("depths.ico"), entry.index);
    const QImage source = sourceImage(entry.source);
    if (source.width() <= 32) {
        EXPECT_EQ(firstDifference(icon, source), QString());
    } else {
        EXPECT_EQ(icon.size(), QSize(32, 32));
        EXPECT_EQ(icon.format(), QImage::Format_ARGB32_Premultiplied);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, IcoEntryTest, ::testing::ValuesIn(kEntries), [](const auto& info) {
    return QString::fromLatin1(info.param.source).chopped(4).remove(u'-').toStdString();
});

TEST(IcoFile, EntryWithDataOutsideTheFileKeepsItsIndex)
{
    QByteArray ico = readFile(fixturePath("depths.ico"));
    ASSERT_GT(ico.size(), 6 + 16 * 8);
    putU32(ico, 6 + 16 * 1 + 12, 0x7fffff00); // image 1 now starts far past the end
    EXPECT_EQ(countIconsInData(ico), 8);
    EXPECT_TRUE(loadIconFromData(ico, 1).isNull());
    EXPECT_EQ(firstDifference(loadIconFromData(ico, 2), sourceImage("ico-8bit-32.png")), QString());
}

} // namespace
