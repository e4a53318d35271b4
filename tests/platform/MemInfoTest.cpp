/*
 * Checks how memory figures in meminfo format become a percentage and a byte count, at three
 * levels: text passed in directly, a file read by path, and a MemInfoFile that is asked
 * repeatedly. The cases share one convention: -1 means that no usable figure was found, so 0 stays
 * a real reading. Calls without a path read the machine's own figures, which can be checked
 * against a range but not an exact value.
 */
#include "platform/linux/MemInfo.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace kestrel;

namespace {

struct MemInfoCase
{
    const char* name;
    const char* text;
    int percent;
};

TEST(MemInfo, FreeShareOfTheTotal)
{
    // MemAvailable is preferred and MemFree stands in when it is absent: 50 of 200 gives 25.
    // Rounding is to the nearest whole, so 735 of 1000 (73.5) gives 74 and 4 of 1000 (0.4) gives
    // 0. A share above the total is capped at 100.
    const MemInfoCase cases[] = {
        {"available over total", "MemTotal:  1000 kB\nMemFree:  100 kB\nMemAvailable:  730 kB\n",
         73},
        {"rounded to the nearest whole", "MemTotal: 1000 kB\nMemAvailable: 735 kB\n", 74},
        {"just under a half rounds down", "MemTotal: 1000 kB\nMemAvailable: 4 kB\n", 0},
        {"all free", "MemTotal: 24680648 kB\nMemAvailable: 24680648 kB\n", 100},
        {"more available than total is all", "MemTotal: 10 kB\nMemAvailable: 20 kB\n", 100},
        {"older kernels: free memory", "MemTotal: 200 kB\nMemFree: 50 kB\nBuffers: 1 kB\n", 25},
        {"large figures do not overflow", "MemTotal: 17179869184 kB\nMemAvailable: 8589934592 kB\n",
         50},
        {"a key is matched as a whole", "MemTotal: 100 kB\nMemAvailableX: 1 kB\nMemFree: 60 kB\n",
         60},
        {"no total", "MemFree: 50 kB\nMemAvailable: 50 kB\n", -1},
        {"a total of 0", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", -1},
        {"no number", "MemTotal: kB\nMemAvailable: 5 kB\n", -1},
        {"nothing free given", "MemTotal: 100 kB\n", -1},
        {"empty", "", -1},
    };
    for (const MemInfoCase& c : cases)
        EXPECT_EQ(freeMemoryPercent(c.text), c.percent) << c.name;
}

TEST(MemInfo, ReadsTheFileAndReportsAMissingOne)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // Padding pushes a line past the end of the first read; the lines needed come first.
    file.write("MemTotal: 4000 kB\nMemFree: 1000 kB\nMemAvailable: 3000 kB\n");
    file.write(std::string(2000, ' ').c_str());
    file.write("\nCached: 12 kB\n");
    // Closing writes out the buffered text before the reader opens the path itself; the temporary
    // file stays on disk until the object is destroyed.
    file.close();
    EXPECT_EQ(readFreeMemoryPercent(file.fileName().toLocal8Bit().constData()), 75);
    EXPECT_EQ(readFreeMemoryPercent("/nonexistent/meminfo"), -1);

    const int real = readFreeMemoryPercent();
    EXPECT_GE(real, 0);
    EXPECT_LE(real, 100);
}

} // namespace

namespace {

TEST(MemInfo, TheFileHeldOpenIsReadAfreshEachTime)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("MemTotal: 4000 kB\nMemAvailable: 3000 kB\n");
    // The text must leave QFile's buffer here, because the reader goes to the file and not through
    // this object.
    file.flush();
    MemInfoFile meminfo(file.fileName().toStdString());
    EXPECT_EQ(meminfo.freeMemoryPercent(), 75);
    EXPECT_EQ(meminfo.availableMemoryBytes(), 3000 * 1024);
    // The same file, rewritten in place: the next reading sees the new figures.
    ASSERT_TRUE(file.resize(0));
    file.seek(0);
    file.write("MemTotal: 4000 kB\nMemAvailable: 1000 kB\n");
    file.flush();
    EXPECT_EQ(meminfo.freeMemoryPercent(), 25);

    // A file put in its place is opened anew once the old one reads nothing.
    const QString path = file.fileName();
    // Emptying the old file matters: after a rename alone, a handle still open on it would go on
    // reading the earlier 1000 of 4000.
    ASSERT_TRUE(file.resize(0));
    {
        // The inner scope closes the replacement, and so writes it out, before it is renamed.
        QFile replacement(path + ".new");
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
        replacement.write("MemTotal: 4000 kB\nMemAvailable: 2000 kB\n");
    }
    // The C function replaces an existing target, which QFile::rename refuses to do.
    ASSERT_EQ(::rename((path + ".new").toLocal8Bit().constData(), path.toLocal8Bit().constData()),
              0);
    EXPECT_EQ(meminfo.freeMemoryPercent(), 50);

    MemInfoFile missing("/nonexistent/meminfo");
    EXPECT_EQ(missing.freeMemoryPercent(), -1);
    EXPECT_EQ(missing.availableMemoryBytes(), -1);
    MemInfoFile real;
    EXPECT_GE(real.freeMemoryPercent(), 0);
    EXPECT_LE(real.freeMemoryPercent(), 100);
    EXPECT_GT(real.availableMemoryBytes(), 0) << "readings after the first work too";
}

TEST(MemInfo, AvailableBytesIn64Bits)
{
    // MemTotal is not needed for bytes. 25165824 kB times 1024 is 25769803776, past 32 bits;
    // 18446744073709551615 does not fit a signed 64-bit value even before the multiplication, and
    // must give -1 rather than a wrapped number.
    const struct
    {
        const char* name;
        const char* text;
        std::int64_t bytes;
    } cases[] = {
        {"available in bytes", "MemTotal: 4000 kB\nMemFree: 1 kB\nMemAvailable: 976 kB\n",
         976 * 1024},
        {"older kernels: free memory", "MemTotal: 4000 kB\nMemFree: 50 kB\n", 50 * 1024},
        {"beyond 32 bits", "MemAvailable: 25165824 kB\n", std::int64_t(25165824) * 1024},
        {"a figure too large for 64 bits", "MemAvailable: 18446744073709551615 kB\n", -1},
        {"none given", "MemTotal: 100 kB\n", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(availableMemoryBytes(c.text), c.bytes) << c.name;
    EXPECT_EQ(readAvailableMemoryBytes("/nonexistent/meminfo"), -1);
    EXPECT_GT(readAvailableMemoryBytes(), 0) << "this machine's own figure";
}

} // namespace
