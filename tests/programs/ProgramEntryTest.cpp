/*
 * Checks the one-line form of a program entry, command|icon number|title|, in both directions.
 * Reading is lenient and splits the command into path and parameters; writing refuses whatever
 * would not read back the same. Several tests therefore send a value through one direction and
 * compare it after the other. The rest cover the helpers that join arguments, shorten titles and
 * name the slots, with special attention to bytes that are not UTF-8 and characters that take two
 * UTF-16 units.
 */
#include "programs/ProgramEntry.h"

#include "platform/RawBytes.h"

#include <QProcess>
#include <gtest/gtest.h>

using kestrel::parseProgramEntry;

namespace {

struct EntryCase
{
    const char* value;
    const char* programPath;
    const char* parameters;
    // No value when the field is empty or not a number, which is different from icon 0.
    std::optional<int> iconNumber;
    const char* title;
    // The first field exactly as written, with its quotes and any trailing blank, whereas
    // programPath and parameters are the parts taken from it.
    const char* command;
};

TEST(ProgramEntry, ReadingRules)
{
    // The path ends at the first blank unless it starts with a quote; then it runs to the closing
    // quote, or to the end of the field if there is none. Missing fields read as empty, and text
    // after the title is ignored: "/x|2|A|B|" has the title A. Titles are put in capitals on
    // reading, while the command keeps its case.
    const EntryCase cases[] = {
        {"/usr/bin/notepad|1|NOTEPAD|", "/usr/bin/notepad", "", 1, "NOTEPAD", "/usr/bin/notepad"},
        {"/usr/bin/notepad|1|notepad|", "/usr/bin/notepad", "", 1, "NOTEPAD", "/usr/bin/notepad"},
        {"/apps/ed /doc/a.txt|2|EDITOR|", "/apps/ed", "/doc/a.txt", 2, "EDITOR",
         "/apps/ed /doc/a.txt"},
        {"/apps/ed -R|1|ED|", "/apps/ed", "-R", 1, "ED", "/apps/ed -R"},
        {"/x|3", "/x", "", 3, "", "/x"},
        {"/x|1|", "/x", "", 1, "", "/x"},
        {"/x|0|TOOL|", "/x", "", 0, "TOOL", "/x"},
        {"/x|abc|TOOL|", "/x", "", std::nullopt, "TOOL", "/x"},
        {"/x||TOOL|", "/x", "", std::nullopt, "TOOL", "/x"},
        {"/x|2|A|B|", "/x", "", 2, "A", "/x"},
        {"NOTEPAD.EXE|1|N|", "NOTEPAD.EXE", "", 1, "N", "NOTEPAD.EXE"},
        {"C:\\WINDOWS\\NOTEPAD.EXE|1|NOTEPAD|", "C:\\WINDOWS\\NOTEPAD.EXE", "", 1, "NOTEPAD",
         "C:\\WINDOWS\\NOTEPAD.EXE"},
        {"/bin/prog |1|T|", "/bin/prog", "", 1, "T", "/bin/prog "},
        {"\"/opt/My Tools/edit\" -R|1|EDIT|", "/opt/My Tools/edit", "-R", 1, "EDIT",
         "\"/opt/My Tools/edit\" -R"},
        {"\"/opt/My Tools/edit\"|2|", "/opt/My Tools/edit", "", 2, "", "\"/opt/My Tools/edit\""},
        {"\"/opt/unclosed quote|1|U|", "/opt/unclosed quote", "", 1, "U", "\"/opt/unclosed quote"},
        {"", "", "", std::nullopt, "", ""},
    };
    for (const EntryCase& c : cases) {
        const auto e = parseProgramEntry(QString::fromUtf8(c.value));
        EXPECT_EQ(e.programPath, QString::fromUtf8(c.programPath)) << c.value;
        EXPECT_EQ(e.parameters, QString::fromUtf8(c.parameters)) << c.value;
        EXPECT_EQ(e.iconNumber(), c.iconNumber) << c.value;
        EXPECT_EQ(e.title, QString::fromUtf8(c.title)) << c.value;
        EXPECT_EQ(e.command, QString::fromUtf8(c.command)) << c.value;
    }
}

TEST(ProgramEntry, BytesThatAreNotUtf8AreKeptInEveryPart)
{
    using kestrel::decodeRawBytes;
    using kestrel::encodeRawBytes;
    // Parsing works on a QString, so the stray bytes have to survive the way from bytes to text
    // and back. \xE9 and \xFF are not valid UTF-8 where they stand here, while \xC3\xBC is, and so
    // becomes the capital \xC3\x9C in the title.
    const auto e = parseProgramEntry(
        decodeRawBytes("\"/opt/caf\xE9 tools/run\xFF\" -x \xE9t\xE9|2|caf\xE9 \xC3\xBC|"));
    EXPECT_EQ(encodeRawBytes(e.programPath), QByteArray("/opt/caf\xE9 tools/run\xFF"));
    EXPECT_EQ(encodeRawBytes(e.parameters), QByteArray("-x \xE9t\xE9"));
    EXPECT_EQ(encodeRawBytes(e.command), QByteArray("\"/opt/caf\xE9 tools/run\xFF\" -x \xE9t\xE9"));
    // The title is in capitals where its characters are known; its other bytes stay.
    EXPECT_EQ(encodeRawBytes(e.title), QByteArray("CAF\xE9 \xC3\x9C"));
}

TEST(ProgramEntry, TextAfterTheProgramPathCountsAsParameters)
{
    // The blank after the path decides: "/x" and "/x " both have empty parameters, and only this
    // flag tells them apart. For a quoted path the blank counts after the closing quote, not
    // inside it.
    const struct
    {
        const char* value;
        bool hasParameters;
    } cases[] = {
        {"/x|1|T|", false},        {"/x |1|T|", true},        {"/x -R|1|T|", true},
        {"\"/my x\"|1|T|", false}, {"\"/my x\" |1|T|", true}, {"\"/my x\" -R|1|T|", true},
        {"|0||", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseProgramEntry(QString::fromUtf8(c.value)).hasParameters, c.hasParameters)
            << c.value;
}

struct WriteCase
{
    const char* path;
    // No value writes the path alone; an empty text still writes the blank after it, as in
    // "/apps/ed |1||", so that the difference survives reading.
    std::optional<const char*> parameters;
    int icon;
    const char* title;
    const char* value; // nullptr when refused
    kestrel::EntryRefusal refusal;
};

TEST(ProgramEntry, EntriesAreWrittenSoThatTheyReadBack)
{
    using R = kestrel::EntryRefusal;
    // A bar would start a new field and a line break a new line, so both are refused wherever they
    // occur. A path with a blank is written in quotes and then cannot hold a quote itself. A path
    // that starts with a quote would be read as a quoted one. A quote further on in a path without
    // blanks does no harm. The titles are in capitals already, because reading would change any
    // others and the comparison below would fail.
    const WriteCase cases[] = {
        {"/apps/ed", "/doc/a.txt", 2, "EDITOR", "/apps/ed /doc/a.txt|2|EDITOR|", R::None},
        {"/apps/ed", std::nullopt, 0, "", "/apps/ed|0||", R::None},
        {"/apps/ed", "", 1, "", "/apps/ed |1||", R::None},
        {"/opt/my tools/ed", "-R", 2, "ED", "\"/opt/my tools/ed\" -R|2|ED|", R::None},
        {"/opt/my tools/ed", std::nullopt, 2, "ED", "\"/opt/my tools/ed\"|2|ED|", R::None},
        {"/opt/a\"b/ed", std::nullopt, 1, "Q", "/opt/a\"b/ed|1|Q|", R::None},
        {"", std::nullopt, 0, "T", "|0|T|", R::None},
        {"/opt/a|b", std::nullopt, 1, "", nullptr, R::Path},
        {"/opt/a\nb", std::nullopt, 1, "", nullptr, R::Path},
        {"/opt/my \"tools\"/ed", std::nullopt, 1, "", nullptr, R::Path},
        {"\"/opt/ed", std::nullopt, 1, "", nullptr, R::Path},
        {"/apps/ed", "a|b", 1, "", nullptr, R::Parameters},
        {"/apps/ed", "a\rb", 1, "", nullptr, R::Parameters},
        {"/apps/ed", "-R", 1, "A|B", nullptr, R::Title},
        {"/apps/ed", "-R", 1, "A\nB", nullptr, R::Title},
    };
    for (const WriteCase& c : cases) {
        kestrel::ProgramEntryFields fields;
        fields.programPath = QString::fromUtf8(c.path);
        if (c.parameters)
            fields.parameters = QString::fromUtf8(*c.parameters);
        fields.iconNumber = c.icon;
        fields.title = QString::fromUtf8(c.title);
        const auto written = kestrel::formatProgramEntry(fields);
        EXPECT_EQ(written.refusal, c.refusal) << c.path;
        // A refused entry must give no text at all, so that no caller can store part of it.
        EXPECT_EQ(written.value, c.value ? QString::fromUtf8(c.value) : QString()) << c.path;
        // There is nothing to read back from a refused entry.
        if (!c.value)
            continue;
        const auto back = parseProgramEntry(written.value);
        EXPECT_EQ(back.programPath, fields.programPath) << c.path;
        // Compared besides the text, because missing and empty parameters both read as an empty
        // string.
        EXPECT_EQ(back.hasParameters, c.parameters.has_value()) << c.path;
        EXPECT_EQ(back.parameters, fields.parameters.value_or(QString())) << c.path;
        EXPECT_EQ(back.iconNumber(), c.icon) << c.path;
        EXPECT_EQ(back.title, fields.title) << c.path;
    }
}

TEST(ProgramEntry, AnEntryTheSettingsFileWouldCutIsRefused)
{
    // The settings file counts characters: one outside the basic plane is one, not two halves.
    for (const QString& filler : {QStringLiteral("x"), QStringLiteral("\U0001D11E")}) {
        kestrel::ProgramEntryFields fields;
        fields.programPath = QStringLiteral("/apps/ed");
        fields.title = QStringLiteral("ED");
        // "/apps/ed " + parameters + "|1|ED|" is 15 characters besides the parameters.
        fields.parameters = filler.repeated(249 - 15);
        fields.iconNumber = 1;
        const auto longest = kestrel::formatProgramEntry(fields);
        EXPECT_EQ(longest.refusal, kestrel::EntryRefusal::None) << filler.toStdString();
        // Counted in whole characters: with the clef as filler, 234 of them and 15 others make
        // 249, although the QString holds 2 * 234 + 15 = 483 units.
        EXPECT_EQ(longest.value.toUcs4().size(), 249) << filler.toStdString();
        *fields.parameters += filler;
        // One more filler makes 250 characters. The entry is then refused instead of being
        // shortened, and no text is returned.
        const auto tooLong = kestrel::formatProgramEntry(fields);
        EXPECT_EQ(tooLong.refusal, kestrel::EntryRefusal::TooLong) << filler.toStdString();
        EXPECT_TRUE(tooLong.value.isEmpty()) << filler.toStdString();
    }
    EXPECT_FALSE(kestrel::entryRefusalText(kestrel::EntryRefusal::TooLong).isEmpty());
}

TEST(ProgramEntry, BytesThatAreNotUtf8AreWrittenAsTheyCame)
{
    using kestrel::decodeRawBytes;
    using kestrel::encodeRawBytes;
    kestrel::ProgramEntryFields fields;
    fields.programPath = decodeRawBytes("/opt/caf\xE9 x/run");
    fields.parameters = decodeRawBytes("-t \xFF");
    fields.iconNumber = 3;
    fields.title = decodeRawBytes("CAF\xE9");
    // The blank in the path still brings on the quotes, and the bytes that are not UTF-8 pass
    // through without being replaced.
    EXPECT_EQ(encodeRawBytes(kestrel::formatProgramEntry(fields).value),
              QByteArray("\"/opt/caf\xE9 x/run\" -t \xFF|3|CAF\xE9|"));
}

TEST(ProgramEntry, JoinedParametersSplitBackIntoTheSameArguments)
{
    // Covers quotes at the start, at the end and alone, a tab, a trailing blank and two blanks in
    // a row, each of which would be lost or split by joining with plain blanks.
    const QStringList cases[] = {
        {"--new-window"},
        {"-x", "two words"},
        {"say \"hi\"", "a\"", "\"", "\"b"},
        {"tab\there", "end "},
        {"/path/with  two blanks/file.txt", "--flag=a b"},
    };
    for (const QStringList& arguments : cases) {
        const QString joined = kestrel::joinParameters(arguments);
        // Qt's own splitting is the reference, so the joined text has to follow its quoting rules,
        // in which three quotes in a row stand for a literal one.
        EXPECT_EQ(QProcess::splitCommand(joined), arguments) << joined.toStdString();
    }
    EXPECT_EQ(kestrel::joinParameters({"a", "", "b"}), "a b") << "an empty one cannot be kept";
}

TEST(ProgramEntry, TitlesAreCapitalsOfAtMostThirtyCharacters)
{
    EXPECT_EQ(kestrel::programTitle("Text Editor  "), "TEXT EDITOR");
    EXPECT_EQ(kestrel::programTitle(QString(40, QLatin1Char('a'))), QString(30, QLatin1Char('A')));
    // The 31 characters are cut to 30, which leaves "a" and 29 blanks. Trailing blanks must
    // therefore be removed after the cut and not only before it.
    EXPECT_EQ(kestrel::programTitle("a" + QString(29, QLatin1Char(' ')) + "b"), "A")
        << "no trailing blanks after the cut either";
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // two halves in UTF-16
    // 29 letters and the two halves make 31 units, one too many. A cut at exactly 30 would keep
    // half the clef, so the title ends after 29. The limit here counts UTF-16 units, unlike the
    // limit on the length of a whole entry.
    EXPECT_EQ(kestrel::programTitle(QString(29, QLatin1Char('a')) + clef),
              QString(29, QLatin1Char('A')))
        << "a character that does not fit whole is left out";
}

TEST(ProgramEntry, SlotKeysHaveNoLeadingZero)
{
    // A single digit is not padded: slot 1 is Icon_1, and a key spelt Icon_01 would be a different
    // one.
    EXPECT_EQ(kestrel::programKey(1), "Icon_1");
    EXPECT_EQ(kestrel::programKey(21), "Icon_21");
}

} // namespace
