#pragma once

#include <QString>
#include <optional>

namespace kestrel {

// One program entry of the settings file: "command|icon number|title|". The command is the
// program path, optionally followed by a blank and the program's parameters. A program path
// that holds blanks is written between double quotes; entries without a leading quote read
// as they always did: a blank ends the program path.
struct ProgramEntry
{
    QString command;     // the text before the first "|", parameters included
    QString programPath; // the program file, without quotes
    QString parameters;  // the rest of the command after the blank that ends the path
    QString iconField;   // the text between the first and the second "|"
    QString title;       // the text between the second and the third "|", in upper case
    bool hasTitle = false;
    // Whether text follows the program path: a blank ends it, or text after its closing quote.
    bool hasParameters = false;

    // The icon number, counted from 1 (0 = none chosen); nothing when the field is not a
    // whole number.
    std::optional<int> iconNumber() const;
};

// Reads an entry by the reading rules; a value that does not end with "|" reads as if one
// were appended.
ProgramEntry parseProgramEntry(const QString& value);

// The key of a program slot in the section "Program Icons": "Icon_" and the slot number.
QString programKey(int slot);

inline const QString kProgramIconsSection = QStringLiteral("Program Icons");

// The longest value the settings file gives back whole.
inline constexpr int kMaxEntryLength = 249;
// The longest title of a program button.
inline constexpr int kMaxTitleLength = 30;

// What a new entry is made of: the program file, the parameters (none: the command is the
// path alone; empty: the path and one blank), the icon number and the title.
struct ProgramEntryFields
{
    QString programPath;
    std::optional<QString> parameters;
    int iconNumber = 0;
    QString title;
};

// Why fields cannot be written as an entry that reads back as them.
enum class EntryRefusal
{
    None,
    // The path holds "|" or a line break, or it needs quotes and holds a double quote.
    Path,
    // The parameters hold "|" or a line break.
    Parameters,
    // The title holds "|" or a line break.
    Title,
    // The entry is longer than the settings file keeps.
    TooLong
};

struct FormattedEntry
{
    QString value;
    EntryRefusal refusal = EntryRefusal::None;
};

// The entry "command|icon number|title|": the program path, between double quotes when it
// holds a blank or begins with a quote, then one blank and the parameters when there are
// some. Fields that would not read back give a refusal and no value.
FormattedEntry formatProgramEntry(const ProgramEntryFields& fields);

// What the user is told when fields are refused.
QString entryRefusalText(EntryRefusal refusal);

// The program path as a command starts with it.
QString quotedProgramPath(const QString& path);

// An argument list as parameters that the program buttons split back into the same
// arguments: words with blanks or quotes go between double quotes, a quote inside written
// three times. Empty arguments cannot be written and are left out.
QString joinParameters(const QStringList& arguments);

// A title as a program button keeps it: capitals, no trailing blanks, at most 30 characters.
QString programTitle(const QString& text);

} // namespace kestrel
