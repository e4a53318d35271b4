/*
 * Checks the functions that turn raw system readings into display text, with no window involved.
 * The first four tests walk a table of inputs and expected strings, and a failure prints the input
 * that caused it. The last one covers the line that joins a mount point to the free megabytes, so
 * it relies on the same number format as the megabyte table.
 */
#include "sysinfo/SystemFigures.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// The minor number is padded to two digits and anything after it is dropped, so 2.6.32 gives
// "2.06" and 5.15.146 gives "5.15". A null version counts as 0.0.
TEST(SystemFiguresTest, ReleasesAsMajorAndHundredths)
{
    const struct
    {
        QVersionNumber version;
        const char* text;
    } cases[] = {
        {QVersionNumber(6, 1, 0), "6.01"},  {QVersionNumber(5, 15, 146), "5.15"},
        {QVersionNumber(1, 21, 1), "1.21"}, {QVersionNumber(6, 22), "6.22"},
        {QVersionNumber(5, 0), "5.00"},     {QVersionNumber(3, 10), "3.10"},
        {QVersionNumber(6), "6.00"},        {QVersionNumber(2, 6, 32), "2.06"},
        {QVersionNumber(12, 99), "12.99"},  {QVersionNumber(), "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(releaseText(c.version), QString::fromLatin1(c.text))
            << c.version.toString().toStdString();
}

// Kilobytes are 1024 bytes and the remainder is cut, not rounded: 1000000 / 1024 is 976.56 and
// shows 976.
TEST(SystemFiguresTest, FreeMemoryInWholeKilobytes)
{
    const struct
    {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {1000000, "976 KB"},
        {1023, "0 KB"},
        {1024, "1 KB"},
        {14577664, "14236 KB"},
        {std::int64_t(64) << 40, "68719476736 KB"}, // 64 TiB: no 32-bit overflow
        {0, "0 KB"},
        {-1, "0 KB"}, // could not be read
    };
    for (const auto& c : cases)
        EXPECT_EQ(freeMemoryText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// Megabytes here are 1000000 bytes, kept to seven significant digits without an exponent or
// trailing zeros: 2147483647 bytes are 2147.483647 and show as 2147.484.
TEST(SystemFiguresTest, FreeDiskSpaceAsASinglePrecisionNumberOfMegabytes)
{
    const struct
    {
        std::optional<std::int64_t> bytes;
        const char* text;
    } cases[] = {
        {123456789, "123.4568"},
        {12345670, "12.34567"},
        {1000000, "1"},
        {1500000, "1.5"},
        {999, "0.000999"},
        {12, "0.000012"},
        {2147483647, "2147.484"},
        {std::int64_t(4294967296), "4294.967"},         // past 32 bits
        {std::int64_t(20'000'000'000'000), "20000000"}, // 20 TB
        {std::int64_t(23'456'789'000'000), "23456790"},
        {std::int64_t(1) << 62, "4611686000000"},
        {0, "0"},
        {std::nullopt, "0"}, // the query failed
        {-5, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(freeMegabytesText(c.bytes), QString::fromLatin1(c.text))
            << (c.bytes ? *c.bytes : -1);
}

// A match must end at a path separator, so "/home/ann/database" falls back to "/home" although
// "/home/ann/data" is a textual prefix of it.
TEST(SystemFiguresTest, TheMountPointIsTheLongestThatHoldsThePath)
{
    const QStringList mounts{"/", "/home", "/home/ann/data", "/media/usb"};
    const struct
    {
        const char* path;
        const char* mount;
    } cases[] = {
        {"/home/ann/.local/share/kestrel", "/home"},
        {"/home", "/home"},
        {"/homework/x", "/"},
        {"/home/ann/data/kestrel", "/home/ann/data"},
        {"/home/ann/database", "/home"},
        {"/srv/x", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mountPointOf(QString::fromLatin1(c.path), mounts), QString::fromLatin1(c.mount))
            << c.path;
    // Without "/" in the list nothing may hold the path, and the result is empty.
    EXPECT_EQ(mountPointOf(QStringLiteral("/srv/x"), {"/home"}), QString());
}

TEST(SystemFiguresTest, TheDriveLineNamesTheMountPoint)
{
    EXPECT_EQ(driveLine(QStringLiteral("/"), 123456789),
              QStringLiteral("Drive: / has 123.4568 MB Free"));
    EXPECT_EQ(driveLine(QStringLiteral("/home"), std::nullopt),
              QStringLiteral("Drive: /home has 0 MB Free"));
}

} // namespace
