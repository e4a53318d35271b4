#include "foundation/IniFile.h"

#include <gtest/gtest.h>
#include <optional>

using kestrel::ini::readValue;
using kestrel::ini::writeValue;

namespace {

struct ReadCase
{
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    std::optional<QString> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(IniRead, GivesWhatTheRulesSay)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(readValue(c.content, QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
              c.expected);
}

const QByteArray kNul("[Startup]\nA=1\0garbage\nB=2\n", 26);

QByteArray binaryGarbage()
{
    QByteArray b;
    for (int i = 0; i < 4096; ++i)
        b.append(char((i * 7919 + 13) % 256));
    return b;
}

QByteArray hugeLine()
{
    return "[Startup]\nLong=" + QByteArray(100 * 1024, 'x') + "\nAfter=yes\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[Startup]\nTime_Display=3\n", "Startup", "Time_Display", "3"},
        ReadCase{"caseless key and blanks", "[Startup]\ntime_display = 3 \n", "Startup",
                 "Time_Display", "3"},
        ReadCase{"caseless section", "[STARTUP]\nExit_Option=B\n", "startup", "exit_option", "B"},
        ReadCase{"tabs around value", "[Startup]\nA\t=\t x y \t\n", "Startup", "A", "x y"},
        ReadCase{"empty value is not missing", "[Program Icons]\nIcon_4=\n", "Program Icons",
                 "Icon_4", ""},
        ReadCase{"missing key", "[Startup]\nA=1\n", "Startup", "B", std::nullopt},
        ReadCase{"missing section", "[Startup]\nA=1\n", "Other", "A", std::nullopt},
        ReadCase{"empty file", "", "Startup", "A", std::nullopt},
        ReadCase{"first matching key counts", "[Startup]\nA=first\na=second\n", "Startup", "A",
                 "first"},
        ReadCase{"first of two sections counts", "[S]\nA=1\n[s]\nA=2\nB=3\n", "S", "B",
                 std::nullopt},
        ReadCase{"key in another section", "[One]\nA=1\n[Two]\nB=2\n", "One", "B", std::nullopt},
        ReadCase{"keys before any section", "A=loose\n[Startup]\nB=1\n", "Startup", "A",
                 std::nullopt},
        ReadCase{"line without equals is no entry", "[Startup]\nA\nA=1\n", "Startup", "A", "1"},
        ReadCase{"value holding equals", "[Startup]\nA=b=c\n", "Startup", "A", "b=c"},
        ReadCase{"crlf line ends", "[Startup]\r\nA=1\r\nB=2\r\n", "Startup", "A", "1"},
        ReadCase{"no final line end", "[Startup]\nA=last", "Startup", "A", "last"},
        ReadCase{"section with blanks", "  [ Program Icons ]  \nIcon_1=x|1|X|\n", "Program Icons",
                 "Icon_1", "x|1|X|"},
        ReadCase{"apostrophes kept", "[Startup]\nBackupA_Set='User Define Backup'\n", "Startup",
                 "BackupA_Set", "'User Define Backup'"},
        ReadCase{"nul byte inside a line", kNul, "Startup", "B", "2"},
        ReadCase{"binary garbage", binaryGarbage(), "Startup", "A", std::nullopt},
        ReadCase{"100 kB line", hugeLine(), "Startup", "After", "yes"},
        ReadCase{"utf-8 value", "[Startup]\nA=Grüße\n", "Startup", "A", "Grüße"}));

struct WriteCase
{
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniWrite : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWrite, KeepsEveryOtherLine)
{
    const WriteCase& c = GetParam();
    EXPECT_EQ(writeValue(c.before, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                         QString::fromUtf8(c.value)),
              c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"new file", "", "Startup", "Scan_Interval", "7", "[Startup]\nScan_Interval=7\n"},
        WriteCase{"replace keeps stored spelling", "[Startup]\n time_display = 3 \nX=1\n",
                  "Startup", "Time_Display", "1", "[Startup]\ntime_display=1\nX=1\n"},
        WriteCase{"add to section before the next one",
                  "[Startup]\nA=1\n\n[Program Icons]\nIcon_1=x\n", "Startup", "Scan_Interval", "7",
                  "[Startup]\nA=1\nScan_Interval=7\n\n[Program Icons]\nIcon_1=x\n"},
        WriteCase{"new section keeps the others", "[Program Icons]\nIcon_1=C:\\X.EXE|1|X|\n",
                  "Startup", "Scan_Interval", "14",
                  "[Program Icons]\nIcon_1=C:\\X.EXE|1|X|\n\n[Startup]\nScan_Interval=14\n"},
        WriteCase{"value written exactly", "[Startup]\nA=1\n", "Startup", "A", "  padded  ",
                  "[Startup]\nA=  padded  \n"},
        WriteCase{"empty value", "[Program Icons]\nIcon_2=x\n", "Program Icons", "Icon_2", "",
                  "[Program Icons]\nIcon_2=\n"},
        WriteCase{"crlf lines stay crlf", "[Startup]\r\nA=1\r\nB=2\r\n", "Startup", "A", "9",
                  "[Startup]\r\nA=9\r\nB=2\r\n"},
        WriteCase{"no final line end", "[Startup]\nA=1", "Startup", "B", "2",
                  "[Startup]\nA=1\nB=2\n"},
        WriteCase{"replace last line without line end", "[Startup]\nA=1", "Startup", "A", "2",
                  "[Startup]\nA=2"},
        WriteCase{"first of duplicate keys", "[S]\nA=1\nA=2\n", "S", "a", "3", "[S]\nA=3\nA=2\n"},
        WriteCase{"first of duplicate sections", "[S]\nA=1\n[S]\nB=2\n", "S", "B", "3",
                  "[S]\nA=1\nB=3\n[S]\nB=2\n"},
        WriteCase{"loose keys and lines without equals stay",
                  "loose=1\n[Startup]\njunk line\n; note\nA=1\n", "Startup", "A", "2",
                  "loose=1\n[Startup]\njunk line\n; note\nA=2\n"},
        WriteCase{"empty section", "[Startup]\n[Other]\nX=1\n", "Startup", "A", "1",
                  "[Startup]\nA=1\n[Other]\nX=1\n"},
        WriteCase{"nul bytes elsewhere survive", kNul, "Startup", "B", "5",
                  QByteArray("[Startup]\nA=1\0garbage\nB=5\n", 26)}));

TEST(IniWrite, BinaryGarbageSurvivesByteForByte)
{
    const QByteArray garbage = binaryGarbage();
    const QByteArray out =
        writeValue(garbage, QStringLiteral("Startup"), QStringLiteral("A"), QStringLiteral("1"));
    ASSERT_TRUE(out.startsWith(garbage.endsWith('\n') ? garbage : garbage + '\n'));
    EXPECT_EQ(readValue(out, QStringLiteral("Startup"), QStringLiteral("A")), QString("1"));
}

TEST(IniWrite, HugeLineSurvivesAndWriteReadsBack)
{
    const QByteArray before = hugeLine();
    const QByteArray out = writeValue(before, QStringLiteral("Startup"), QStringLiteral("After"),
                                      QStringLiteral("no"));
    EXPECT_TRUE(out.contains("Long=" + QByteArray(100 * 1024, 'x') + "\n"));
    EXPECT_EQ(readValue(out, QStringLiteral("startup"), QStringLiteral("after")), QString("no"));
}

} // namespace
