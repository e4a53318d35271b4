// Hand-made hostile headers: each case damages one field of a valid file and names the icons
// that must remain.
#include "DamagedFiles.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// One damaged file and what the parser must still give for it. The file is a function, not bytes,
// so it is built when its case runs and not while the static table is set up.
struct HostileCase
{
    const char* name;
    std::function<QByteArray()> bytes;
    // The exact number of icons, or -1 where the test checks just an upper limit.
    int count;
    QList<QSize> icons; // sizes of the images the first icons draw; QSize() for none
};

// The hand-made program or 16-bit program with one damage done to it.
QByteArray pe(const std::function<void(BuiltPe&)>& damage)
{
    // Each call builds a fresh file, so the damage of one case does not reach another. The offsets
    // in BuiltPe are those of the valid file, and the damage writes through them.
    BuiltPe built = handMadePe();
    damage(built);
    return built.bytes;
}

QByteArray ne(quint16 alignShift, const std::function<void(BuiltNe&)>& damage)
{
    BuiltNe built = handMadeNe(alignShift);
    damage(built);
    return built.bytes;
}

// An .ico file with one entry whose sizes and depth are left at 0. A claimedSize of 0 stands for
// the image's real size, so a claim of 0 bytes cannot be made with it.
QByteArray icoWith(const QByteArray& image, quint32 claimedSize = 0)
{
    QByteArray ico(6 + 16, '\0');
    putU16(ico, 2, 1);
    putU16(ico, 4, 1);
    putU32(ico, 6 + 8, claimedSize ? claimedSize : quint32(image.size()));
    // The image follows the header and the single entry directly, at offset 22.
    putU32(ico, 6 + 12, 6 + 16);
    return ico + image;
}

// The 256x256 PNG of the fixture with other dimensions in its header. The pixel data and the
// chunk's checksum stay those of the original.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = depthImages().value(6);
    // An image list that is too short gives an empty array here, which must not be written to.
    if (png.size() > 24) {
        // A PNG starts with an 8-byte signature, then the chunk's length and type, 4 bytes each,
        // so the width is at 16 and the height at 20. PNG numbers are big-endian, which rules out
        // putU32.
        qToBigEndian(width, png.data() + 16);
        qToBigEndian(height, png.data() + 20);
    }
    return png;
}

// The default QSize() is what sizeOf returns for a null image, so kNone compares equal to an icon
// without one.
const QSize k32(32, 32), k16(16, 16), k20(20, 20), kNone;

// The expected sizes follow from the groups {1, 2}, {3}, {2}. Icon 1 is in the first group alone,
// so when it is damaged that group falls back to icon 2, giving 16, 20, 16. Icon 2 is in the first
// and the third: without it the first still draws icon 1 and the third has nothing left, giving
// 32, 20, none.
const HostileCase kHostile[] = {
    {"validPe", [] { return pe([](BuiltPe&) {}); }, 3, {k32, k20, k16}},
    {"peHeaderPastTheEnd",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, 0x3c, quint32(p.bytes.size()) + 64); }); },
     0,
     {}},
    {"peHeaderAtTopOfAddressSpace",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, 0x3c, 0xfffffffc); }); },
     0,
     {}},
    {"unknownOptionalHeader",
     [] { return pe([](BuiltPe& p) { putU16(p.bytes, 0x40 + 24, 0x107); }); },
     0,
     {}},
    {"sectionTablePastTheEnd",
     [] {
         // The section table begins after the optional header, so this size moves it from 0x148 to
         // 0x58 + 0xfff0 = 0x10048.
         return pe([](BuiltPe& p) {
             putU16(p.bytes, 0x40 + 6, 0xffff);  // sections
             putU16(p.bytes, 0x40 + 20, 0xfff0); // optional header size
         });
     },
     0,
     {}},
    {"sectionDataPastTheEnd",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.sectionHeader + 20, 0xffffff00); }); },
     0,
     {}},
    {"sectionClaimsHugeRawSize",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.sectionHeader + 16, 0xffffffff); }); },
     3,
     {k32, k20, k16}},
    {"resourceDirectoryLoopsToItself",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.groupTypeEntry + 4, 0x80000000); }); },
     2,
     {kNone, kNone}},
    {"groupNameLoopsToRoot",
     [] {
         // The high bit says subdirectory and the offset 0 is the root, so the first group's entry
         // leads back to the start. The other two entries are untouched.
         return pe([](BuiltPe& p) { putU32(p.bytes, p.groupNameDirectory + 16 + 4, 0x80000000); });
     },
     3,
     {kNone, k20, k16}},
    {"hugeNumberOfIdEntriesInRoot",
     [] { return pe([](BuiltPe& p) { putU16(p.bytes, p.resourceSection + 14, 0xffff); }); },
     3,
     {k32, k20, k16}},
    {"hugeNumberOfEntriesInGroupNames",
     [] {
         // Named and numbered entries are counted apart, so together the directory claims 131070.
         // The entries after the real three are whatever bytes follow, so no exact count is
         // expected.
         return pe([](BuiltPe& p) {
             putU16(p.bytes, p.groupNameDirectory + 12, 0xffff);
             putU16(p.bytes, p.groupNameDirectory + 14, 0xffff);
         });
     },
     -1,
     {}},
    {"iconEntryClaims2GB",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.iconDataEntries[0] + 4, 0x80000000); }); },
     3,
     {k16, k20, k16}},
    {"iconRvaOutsideEverySection",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.iconDataEntries[0], 0xfffffff0); }); },
     3,
     {k16, k20, k16}},
    {"dibWidth65535",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.iconImages[0] + 4, 65535); }); },
     3,
     {k16, k20, k16}},
    {"dibNegativeHeight",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.iconImages[0] + 8, 0xffffffc0); }); },
     3,
     {k16, k20, k16}},
    {"dibTallerThanItsData",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.iconImages[0] + 8, 2 * 40); }); },
     3,
     {k16, k20, k16}},
    {"dibBitCount7",
     [] { return pe([](BuiltPe& p) { putU16(p.bytes, p.iconImages[0] + 14, 7); }); },
     3,
     {k16, k20, k16}},
    {"dibHugePalette",
     [] { return pe([](BuiltPe& p) { putU32(p.bytes, p.iconImages[1] + 32, 0xffffffff); }); },
     3,
     {k32, k20, kNone}},
    {"groupClaims65535Images",
     [] { return pe([](BuiltPe& p) { putU16(p.bytes, p.groupDirectories[1] + 4, 0xffff); }); },
     3,
     {k32}},
    {"groupNamesMissingIcon",
     [] { return pe([](BuiltPe& p) { putU16(p.bytes, p.groupDirectories[2] + 6 + 12, 99); }); },
     3,
     {k32, k20, kNone}},
    {"validNe", [] { return ne(4, [](BuiltNe&) {}); }, 2, {k32, k16}},
    {"neShift31",
     [] { return ne(4, [](BuiltNe& n) { putU16(n.bytes, n.resourceTable, 31); }); },
     0,
     {}},
    {"neShift24SendsDataPastTheEnd",
     [] { return ne(4, [](BuiltNe& n) { putU16(n.bytes, n.resourceTable, 24); }); },
     2,
     {kNone, kNone}},
    {"neHugeTypeCount",
     [] { return ne(4, [](BuiltNe& n) { putU16(n.bytes, n.resourceTable + 2 + 2, 0xffff); }); },
     0,
     {}},
    {"neTablePastTheEnd",
     [] { return ne(4, [](BuiltNe& n) { putU16(n.bytes, 0x40 + 0x24, 0xfff0); }); },
     0,
     {}},
    {"icoCountBeyondTheFile",
     [] {
         // 65535 entries would need a directory of 1048566 bytes, far more than the file has.
         QByteArray ico = icoWith(depthImages().value(1));
         putU16(ico, 4, 0xffff);
         return ico;
     },
     0,
     {}},
    {"icoEntryClaims2GB", [] { return icoWith(depthImages().value(1), 0x80000000); }, 1, {kNone}},
    {"pngClaims65535Square", [] { return icoWith(pngClaiming(65535, 65535)); }, 1, {kNone}},
    {"pngClaimsSmallerThanItIs", [] { return icoWith(pngClaiming(16, 16)); }, 1, {kNone}},
    {"pngCutShort", [] { return icoWith(depthImages().value(6).first(200)); }, 1, {kNone}},
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileFileTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileFileTest, GivesTheExpectedIconsOrNone)
{
    // Comes before the file is built, because without the 8 images the hand-made programs have no
    // icons and each case would fail for the wrong reason.
    ASSERT_EQ(depthImages().size(), 8);
    const HostileCase& c = GetParam();
    const Outcome outcome = exerciseExact(c.bytes());
    if (c.count >= 0) {
        EXPECT_EQ(outcome.count, c.count);
        // Compares as many icons as the case lists: {k32} checks the first one, and an empty list
        // checks none.
        EXPECT_EQ(outcome.icons.mid(0, c.icons.size()), c.icons);
    } else {
        EXPECT_LE(outcome.count, kMaxDirectoryEntries);
    }
}

// The case names become parts of test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HostileFileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
