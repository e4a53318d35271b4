#include "programs/ProgramEntry.h"

#include "platform/RawBytes.h"

#include <gtest/gtest.h>

using kestrel::parseProgramEntry;

namespace {

struct EntryCase
{
    const char* value;
    const char* programPath;
    const char* parameters;
    std::optional<int> iconNumber;
    const char* title;
    const char* command;
};

TEST(ProgramEntry, ReadingRules)
{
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
        {"\"/opt/unclosed quote|1|U|", "/opt/unclosed quote", "", 1, "U",
         "\"/opt/unclosed quote"},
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
    const auto e = parseProgramEntry(
        decodeRawBytes("\"/opt/caf\xE9 tools/run\xFF\" -x \xE9t\xE9|2|caf\xE9 \xC3\xBC|"));
    EXPECT_EQ(encodeRawBytes(e.programPath), QByteArray("/opt/caf\xE9 tools/run\xFF"));
    EXPECT_EQ(encodeRawBytes(e.parameters), QByteArray("-x \xE9t\xE9"));
    EXPECT_EQ(encodeRawBytes(e.command), QByteArray("\"/opt/caf\xE9 tools/run\xFF\" -x \xE9t\xE9"));
    // The title is in capitals where its characters are known; its other bytes stay.
    EXPECT_EQ(encodeRawBytes(e.title), QByteArray("CAF\xE9 \xC3\x9C"));
}

TEST(ProgramEntry, SlotKeysHaveNoLeadingZero)
{
    EXPECT_EQ(kestrel::programKey(1), "Icon_1");
    EXPECT_EQ(kestrel::programKey(21), "Icon_21");
}

} // namespace
