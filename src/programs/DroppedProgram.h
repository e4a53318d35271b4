#pragma once

#include "programs/ProgramEntry.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

// What a file dropped on a program button of the bar defines.
namespace kestrel {

// A program of the old desktop, by its name: ".exe", ".com" or ".bat" without regard to case.
bool isWindowsProgramName(const QString& fileName);
// A desktop entry, by its name: ".desktop".
bool isDesktopEntryName(const QString& fileName);

// The entry for a program file: its path, no parameters, its name as the title (capitals, cut
// to 30) and icon number 1. The icon number is the caller's to lower to 0 when the file has no
// icon.
ProgramEntryFields programFileFields(const QString& path);

// The entry a desktop entry gives, or why it gives none.
struct DesktopEntryProgram
{
    ProgramEntryFields fields;
    // Set when the entry defines no program button; says why.
    QString refusal;
    // Whether the entry names an icon.
    bool namesIcon = false;
};

// The desktop entry text of the file at entryPath: the command of its Exec line with the field
// codes for files removed (the others filled in), the program found through findExecutable when
// Exec names it without a folder; its Name as the title (capitals, cut to 30; the file's name
// when it has none); icon number 1 when it names an Icon, else 0. Only an entry of type
// Application whose program is installed defines a button.
DesktopEntryProgram
desktopEntryFields(QByteArrayView text, const QString& entryPath,
                   const std::function<QString(const QString&)>& findExecutable);

} // namespace kestrel
