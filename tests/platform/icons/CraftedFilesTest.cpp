// Files crafted so that the parser's limits multiply: thousands of icon groups, every one naming
// every icon of the file. Counting them and loading any one must cost little memory, whatever
// the file lists.
#include "AllocationPeak.h"
#include "DamagedFiles.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

constexpr int kIcons = 256;
constexpr long long kMemoryBound = 4 << 20;

QList<quint16> everyIcon()
{
    QList<quint16> ids;
    for (int id = 1; id <= kIcons; ++id)
        ids.append(quint16(id));
    return ids;
}

// 256 icons and 65280 groups (together the most entries a table is read for), each group
// naming all 256 icons; all groups share one directory, so the file stays under a megabyte.
QByteArray everyGroupNamesEveryIconNe()
{
    NeSpec spec;
    spec.icons = QList<QByteArray>(kIcons, depthImages().value(1)); // 16x16, 4 bits
    spec.groups = {{{}, 1, everyIcon()}};
    spec.groupRepeat = kMaxVisitedEntries - kIcons;
    return buildNe(spec).bytes;
}

// The same in a PE file: as many groups as one resource directory is read for.
QByteArray everyGroupNamesEveryIconPe()
{
    PeSpec spec;
    spec.icons = QList<QByteArray>(kIcons, depthImages().value(1));
    spec.groups = {everyIcon()};
    spec.groupRepeat = kMaxDirectoryEntries;
    return buildPe(spec).bytes;
}

struct CraftedCase
{
    const char* name;
    std::function<QByteArray()> bytes;
};

void PrintTo(const CraftedCase& c, std::ostream* out)
{
    *out << c.name;
}

const CraftedCase kCrafted[] = {
    {"ne", everyGroupNamesEveryIconNe},
    {"pe", everyGroupNamesEveryIconPe},
};

class CraftedFileTest : public ::testing::TestWithParam<CraftedCase>
{
};

TEST_P(CraftedFileTest, CountIsBoundedAndEveryIconLoadsAlone)
{
    ASSERT_EQ(depthImages().size(), 8);
    const QByteArray bytes = GetParam().bytes();
    const ExactBuffer file(bytes);
    // The 16x16 image, drawn doubled.
    const QImage expected = inRoom(sourceImage("ico-4bit-16.png"), 2, {});
    const AllocationPeak peak;
    const int count = countIconsInData(file.view());
    EXPECT_EQ(count, kMaxIcons);
    for (const int index : {0, 1, count / 2, count - 1})
        EXPECT_EQ(firstDifference(loadIconFromData(file.view(), index), expected), QString())
            << index;
    EXPECT_TRUE(loadIconFromData(file.view(), count).isNull());
    EXPECT_LT(peak.bytes(), kMemoryBound);
}

TEST_P(CraftedFileTest, KeepsThePromisesOfEveryFile)
{
    ASSERT_EQ(depthImages().size(), 8);
    const Outcome outcome = exerciseExact(GetParam().bytes());
    EXPECT_EQ(outcome.count, kMaxIcons);
    EXPECT_FALSE(outcome.icons.contains(QSize()));
}

// Images of the most pixels in the shapes that cost the most per pixel: a line, a column. Any
// one of them is read and shrunk within a few megabytes; a group of many whose pixels are cut
// off is tried only until four images' worth of pixels were decoded, so a good image ranked
// after them is not reached.
TEST(CraftedImages, TheLargestImagesCostLittleAndAreTriedOnlyUpToABound)
{
    for (const QSize size : {QSize(65536, 1), QSize(1, 65536), QSize(194, 313)}) {
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgb(200, 0, 0));
        const QByteArray image = dibImage(source);
        const ExactBuffer file(buildPe({{image}, {{1}}}).bytes);
        const AllocationPeak peak;
        EXPECT_FALSE(loadIconFromData(file.view(), 0).isNull())
            << size.width() << "x" << size.height();
        EXPECT_LT(peak.bytes(), kMemoryBound) << size.width() << "x" << size.height();
    }
    QImage line(128, 512, QImage::Format_ARGB32_Premultiplied);
    line.fill(qRgb(0, 0, 200));
    const QByteArray good = dibImage(line);
    for (const int damaged : {3, 4}) {
        // The cut ones are ranked first: they are shrunk less, being smaller in their longer side.
        QImage smaller(127, 511, QImage::Format_ARGB32_Premultiplied);
        smaller.fill(qRgb(200, 0, 0));
        const QByteArray cutSmaller = dibImage(smaller).first(good.size() / 2);
        const QList<QByteArray> images = QList<QByteArray>(damaged, cutSmaller) << good;
        IconGroup group;
        for (const QByteArray& bytes : images)
            group.images.append(bytes);
        EXPECT_EQ(chosenImage(group).isNull(), damaged == 4) << damaged << " damaged";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CraftedFileTest, ::testing::ValuesIn(kCrafted),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
