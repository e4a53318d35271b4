/*
 * Checks readValue and writeValue on whole files held as byte strings, with no file on the disk.
 * Two tables drive the rule checks: a row of the first gives a file, a section and a key with the
 * value to be found, a row of the second a file before and after a write, compared byte for byte.
 * The plain tests at the end take what does not fit a row: values that are not UTF-8, the check of
 * what a value may hold, and properties of large or binary content. kNul, binaryGarbage and
 * hugeLine build the odd content for them.
 */
#include "foundation/IniFile.h"

#include "platform/RawBytes.h"

#include <gtest/gtest.h>
#include <optional>

using kestrel::decodeRawBytes;
using kestrel::ini::readValue;
using kestrel::ini::writeValue;

namespace {

// One file and one lookup in it. The names are UTF-8 text that the test turns into QString, while
// the content stays raw bytes.
struct ReadCase
{
    // Shown when the case fails; the test itself is just numbered by its place in the table, so a
    // row put in the middle shifts the numbers after it.
    const char* name;
    // A plain literal ends at its first NUL here, so content that holds a NUL needs a QByteArray
    // with an explicit length.
    QByteArray content;
    const char* section;
    const char* key;
    // std::nullopt stands for no such entry, an empty string for a key with nothing after its
    // equals sign.
    std::optional<QString> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failure would show the struct as a dump of bytes.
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
    // A null QString equals an empty one in Qt, so it is the optional that tells a missing entry
    // from an empty value.
    EXPECT_EQ(readValue(c.content, QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
              c.expected);
}

// The length is given because the literal alone would end after A=1, at 13 bytes: 10 for the
// header line, 12 for the A line with its NUL and 4 for the B line make 26.
const QByteArray kNul("[Startup]\nA=1\0garbage\nB=2\n", 26);

// Gives the same 4096 bytes on each call, so a failure can be repeated. After a CR (13) comes 252
// and after an LF (10) comes 249, so no line starts with an opening bracket and no section can be
// found in it.
QByteArray binaryGarbage()
{
    QByteArray b;
    // 7919 is 239 modulo 256, a step of 17 down: 13, 252, 235 and so on. As the step is odd, 256
    // bytes in a row hold each byte value once, NUL and the end-of-file mark included.
    for (int i = 0; i < 4096; ++i)
        b.append(char((i * 7919 + 13) % 256));
    return b;
}

// A line of 102405 bytes, key included, stands before the After entry: a reader with a fixed line
// buffer would lose its place and miss that entry.
QByteArray hugeLine()
{
    return "[Startup]\nLong=" + QByteArray(100 * 1024, 'x') + "\nAfter=yes\n";
}

// The rows settle that names match without regard to case, that blanks around names and values go,
// and that the first matching section and key win. With A in [S] and both A and B in a later [s],
// looking up B in S finds nothing, as the search ends with the first section. A byte-order mark is
// skipped at the start of the file but spoils a header further down: in that row [T] opens no
// section, and B=2 still belongs to S.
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
        ReadCase{"double quotes kept, blanks outside them dropped",
                 "[Startup]\nBackupA_Set = \"My Set\" \n", "Startup", "BackupA_Set", "\"My Set\""},
        ReadCase{"nul byte inside a line", kNul, "Startup", "B", "2"},
        ReadCase{"binary garbage", binaryGarbage(), "Startup", "A", std::nullopt},
        ReadCase{"100 kB line", hugeLine(), "Startup", "After", "yes"},
        ReadCase{"utf-8 value", "[Startup]\nA=Grüße\n", "Startup", "A", "Grüße"},
        ReadCase{"lone cr line ends", "[Startup]\rA=1\rB=2\r", "Startup", "B", "2"},
        ReadCase{"lone cr after the last value", "[Startup]\r\nExit_Option=C\r", "Startup",
                 "Exit_Option", "C"},
        ReadCase{"cr cr lf is two line ends", "[Startup]\r\r\nA=1\r\r\nB=2", "Startup", "A", "1"},
        ReadCase{"mixed line ends", "[One]\nA=1\r[Two]\r\nB=2\n", "Two", "B", "2"},
        ReadCase{"byte-order mark", "\xEF\xBB\xBF[Startup]\nExit_Option=A\n", "Startup",
                 "Exit_Option", "A"},
        ReadCase{"byte-order mark only counts at the start", "[S]\nA=1\n\xEF\xBB\xBF[T]\nB=2\n",
                 "S", "B", "2"},
        ReadCase{"bytes that are not utf-8", "[Startup]\nA= caf\xE9\xFF \n", "Startup", "A",
                 decodeRawBytes("caf\xE9\xFF")},
        // Old editors end a file with ^Z and leave form feeds and vertical tabs: blanks.
        ReadCase{"end-of-file mark after the last value", "[Startup]\r\nComPort=COM2\x1A",
                 "Startup", "ComPort", "COM2"},
        ReadCase{"end-of-file mark on a line of its own", "[Startup]\r\nScan_Interval=7\r\n\x1A",
                 "Startup", "Scan_Interval", "7"},
        ReadCase{"end-of-file mark and blanks after a value", "[Startup]\nA=7 \x1A\x1A \n",
                 "Startup", "A", "7"},
        ReadCase{"form feed and vertical tab around a key and its value",
                 "[Startup]\n\f time_display\v=\v3\f\n", "Startup", "Time_Display", "3"},
        ReadCase{"blanks of every kind around a section name", "\f[\v Startup \x1A]\x1A\nA=1\n",
                 "Startup", "A", "1"},
        ReadCase{"end-of-file mark before a key", "[Startup]\n\x1A\x1A ComPort=COM1\n", "Startup",
                 "ComPort", "COM1"},
        ReadCase{"blanks inside a value stay", "[Startup]\nA=x\fy\x1Az\n", "Startup", "A",
                 "x\fy\x1Az"},
        // The value ends at a NUL, as the old call copied it.
        ReadCase{"nul byte ends a value", kNul, "Startup", "A", "1"},
        ReadCase{"blanks before a nul byte", QByteArray("[Startup]\nA= 1 \0 tail\n", 21), "Startup",
                 "A", "1"},
        ReadCase{"nul byte at the start of a value", QByteArray("[Startup]\nA=\0tail\n", 19),
                 "Startup", "A", ""}));

// One write and the file it has to leave behind.
struct WriteCase
{
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    // Written as it stands, outer blanks included. The reader strips such blanks, so a padded
    // value reads back shorter.
    const char* value;
    // The complete file, so that a line lost, moved or re-encoded elsewhere shows up too.
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// The table runs as Cases/IniWrite, apart from the plain IniWrite tests below, so a filter of
// IniWrite.* selects the plain ones alone.
class IniWrite : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWrite, KeepsEveryOtherLine)
{
    const WriteCase& c = GetParam();
    // fromUtf8 would put replacement characters for stray bytes, so names and values in the table
    // must be valid UTF-8; before and after may hold raw bytes.
    EXPECT_EQ(writeValue(c.before, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                         QString::fromUtf8(c.value)),
              c.after);
}

// A new key goes after the last line of its section that is not blank: between A=1 and the empty
// line that parts it from the next header. A new section goes to the end behind an empty line,
// which is left out when the file has no lines yet. New lines take the style of the file's first
// line end, LF when there is none, except where a CR would meet an LF. A replaced line keeps its
// key's spelling and its own line end, or the lack of one, but loses the blanks around key and
// equals sign.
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
                  QByteArray("[Startup]\nA=1\0garbage\nB=5\n", 26)},
        // The lone CR ends the last line: the new key gets a line of its own.
        WriteCase{"lone cr at the end of the last line", "[Startup]\r\nExit_Option=C\r", "Startup",
                  "Time_Display", "3", "[Startup]\r\nExit_Option=C\rTime_Display=3\r\n"},
        WriteCase{"crlf file gets crlf lines", "[Startup]\r\nA=1\r\n\r\n[Other]\r\n", "Startup",
                  "B", "2", "[Startup]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\n"},
        WriteCase{"crlf file gets a crlf section", "[Program Icons]\r\nIcon_1=x", "Startup", "A",
                  "1", "[Program Icons]\r\nIcon_1=x\r\n\r\n[Startup]\r\nA=1\r\n"},
        WriteCase{"lone cr file gets lone cr lines", "[Startup]\rA=1\r", "Startup", "B", "2",
                  "[Startup]\rA=1\rB=2\r"},
        // CR then LF would be one line end: the new lines end in CR LF where they meet one.
        WriteCase{"new section after a lone cr in an lf file", "\nA=1\no\r", "Startup", "B", "2",
                  "\nA=1\no\r\r\n[Startup]\nB=2\n"},
        WriteCase{"new key before an lf line in a cr file", "[S]\rA=1\n\n[T]\n", "S", "B", "2",
                  "[S]\rA=1\nB=2\r\n\n[T]\n"},
        WriteCase{"replace in a lone cr file", "[Startup]\rA=1\rB=2", "Startup", "a", "9",
                  "[Startup]\rA=9\rB=2"},
        WriteCase{"byte-order mark stays and its section is found",
                  "\xEF\xBB\xBF[Startup]\nExit_Option=A\n", "Startup", "Time_Display", "3",
                  "\xEF\xBB\xBF[Startup]\nExit_Option=A\nTime_Display=3\n"},
        WriteCase{"byte-order mark alone", "\xEF\xBB\xBF", "Startup", "A", "1",
                  "\xEF\xBB\xBF[Startup]\nA=1\n"},
        WriteCase{"bytes that are not utf-8 elsewhere survive",
                  "[Program Icons]\nIcon_1=/opt/caf\xE9|1|\xC9T\xC9|\n", "Program Icons", "Icon_2",
                  "x", "[Program Icons]\nIcon_1=/opt/caf\xE9|1|\xC9T\xC9|\nIcon_2=x\n"},
        // A file that ends in ^Z keeps it at its end: tools that stop there see the new key.
        WriteCase{"new key before a closing end-of-file line", "[Startup]\r\nComPort=COM2\r\n\x1A",
                  "Startup", "AlarmTime", "730",
                  "[Startup]\r\nComPort=COM2\r\nAlarmTime=730\r\n\x1A"},
        WriteCase{"new key before the end-of-file mark of the last value",
                  "[Startup]\r\nComPort=COM2\x1A", "Startup", "AlarmTime", "730",
                  "[Startup]\r\nComPort=COM2\r\nAlarmTime=730\r\n\x1A"},
        WriteCase{"new section before a closing end-of-file line", "[Startup]\r\nA=1\r\n\x1A",
                  "Program Icons", "Icon_1", "x",
                  "[Startup]\r\nA=1\r\n\r\n[Program Icons]\r\nIcon_1=x\r\n\x1A"},
        WriteCase{"new section before the end-of-file mark of the last value",
                  "[Startup]\nA=1 \x1A", "Program Icons", "Icon_1", "x",
                  "[Startup]\nA=1 \n\n[Program Icons]\nIcon_1=x\n\x1A"},
        WriteCase{"replaced value keeps the end-of-file mark after it",
                  "[Startup]\r\nComPort=COM2\x1A", "Startup", "ComPort", "COM3",
                  "[Startup]\r\nComPort=COM3\x1A"},
        WriteCase{"line ends after the end-of-file mark stay after it", "[S]\nA=1\n\x1A\n\n", "S",
                  "B", "2", "[S]\nA=1\nB=2\n\x1A\n\n"},
        WriteCase{"an end-of-file line inside the file is a blank line",
                  "[S]\nA=1\n\x1A\n[T]\nB=2\n", "S", "C", "3", "[S]\nA=1\nC=3\n\x1A\n[T]\nB=2\n"},
        WriteCase{"a file of an end-of-file mark alone", "\x1A", "Startup", "A", "1",
                  "[Startup]\nA=1\n\x1A"},
        WriteCase{"byte-order mark and end-of-file mark", "\xEF\xBB\xBF\x1A", "Startup", "A", "1",
                  "\xEF\xBB\xBF[Startup]\nA=1\n\x1A"},
        WriteCase{"a lone cr before the end-of-file mark", "[S]\rA=1\r\x1A", "T", "B", "2",
                  "[S]\rA=1\r\r[T]\rB=2\r\x1A"},
        WriteCase{"nul tail goes with the value it ends", kNul, "Startup", "A", "5",
                  "[Startup]\nA=5\nB=2\n"}));

// Stands outside the table because the value has to come from decodeRawBytes, not from fromUtf8.
TEST(IniWrite, ValuesThatAreNotUtf8AreWrittenAsTheirBytes)
{
    const QByteArray before("[Startup]\nBackupA_Set=old\n");
    // FC and E4 are stray bytes here, C3 BC is a proper UTF-8 letter: both kinds have to come
    // through side by side in one value.
    const QString value = decodeRawBytes("Sicherung \xFC\xE4 \xC3\xBC");
    const QByteArray after =
        writeValue(before, QStringLiteral("Startup"), QStringLiteral("BackupA_Set"), value);
    EXPECT_EQ(after, QByteArray("[Startup]\nBackupA_Set=Sicherung \xFC\xE4 \xC3\xBC\n"));
    // Reading back gives the same QString, so the writer's encoding undoes the raw decoding for
    // this value.
    EXPECT_EQ(readValue(after, QStringLiteral("Startup"), QStringLiteral("BackupA_Set")), value);
}

// A line end inside a value would start a new line of the file: the first bad value would plant an
// AlarmTime entry of its own. A NUL would cut the value short when it is read.
TEST(IniWrite, OnlyValuesWithoutLineEndsOrNulCanBeHeld)
{
    // Semicolons, quotes and equals signs are plain characters here, since a value runs on to the
    // end of its line.
    EXPECT_TRUE(kestrel::ini::canHold(QStringLiteral("set A; 'x' = \"y\"\t")));
    // Hex 85 is the next-line control in Unicode, but as a raw byte it must not count as a line
    // end.
    EXPECT_TRUE(kestrel::ini::canHold(decodeRawBytes("\xFF\x85")));
    for (const QString& bad : {QStringLiteral("set\nAlarmTime=5"), QStringLiteral("a\rb"),
                               QStringLiteral("\r\n"), QString(QChar(0)) + "x"})
        EXPECT_FALSE(kestrel::ini::canHold(bad)) << bad.toStdString();
}

// The garbage holds no section, so the write has to append one and leave the 4096 bytes before it
// alone.
TEST(IniWrite, BinaryGarbageSurvivesByteForByte)
{
    const QByteArray garbage = binaryGarbage();
    const QByteArray out =
        writeValue(garbage, QStringLiteral("Startup"), QStringLiteral("A"), QStringLiteral("1"));
    // Holds because the garbage ends in byte 30. Were the last byte 26, the end-of-file mark, the
    // new text would go in front of it. ASSERT stops the test here, before the indexing below
    // relies on this prefix.
    ASSERT_TRUE(out.startsWith(garbage));
    // The garbage's last line is ended before the new section starts.
    if (!garbage.endsWith('\n') && !garbage.endsWith('\r')) {
        // The byte right after the garbage is the first one the write added; CR and LF both pass,
        // since the style is not what is tested.
        EXPECT_TRUE(out.at(garbage.size()) == '\n' || out.at(garbage.size()) == '\r');
    }
    // The new section has to be found behind NULs, end-of-file marks and bytes that are not UTF-8.
    EXPECT_EQ(readValue(out, QStringLiteral("Startup"), QStringLiteral("A")), QString("1"));
}

// The entry to replace lies behind the long line, so the write must get past that line and copy it
// whole.
TEST(IniWrite, HugeLineSurvivesAndWriteReadsBack)
{
    const QByteArray before = hugeLine();
    const QByteArray out = writeValue(before, QStringLiteral("Startup"), QStringLiteral("After"),
                                      QStringLiteral("no"));
    // The LF at the end of the pattern shows that the long line was neither cut nor run into the
    // next one.
    EXPECT_TRUE(out.contains("Long=" + QByteArray(100 * 1024, 'x') + "\n"));
    // Asked for in lower case although the file says Startup and After, so the lookup also has to
    // ignore case behind a long line.
    EXPECT_EQ(readValue(out, QStringLiteral("startup"), QStringLiteral("after")), QString("no"));
}

} // namespace
