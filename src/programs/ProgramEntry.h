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

} // namespace kestrel
