// Files crafted so that the parser's limits multiply: thousands of icon groups, every one naming
// every icon of the file. Counting them and loading any one must cost little memory, whatever
// the file lists.
#include "AllocationPeak.h"
#include "DamagedFiles.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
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
    const AllocationPeak peak;
    const int count = countIconsInData(file.view());
    EXPECT_EQ(count, kMaxIcons);
    for (const int index : {0, 1, count / 2, count - 1})
        EXPECT_EQ(sizeOf(loadIconFromData(file.view(), index)), QSize(16, 16)) << index;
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

INSTANTIATE_TEST_SUITE_P(Shapes, CraftedFileTest, ::testing::ValuesIn(kCrafted),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
