#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Desktop entries (the freedesktop.org ".desktop" files) as plain data: the keys of the
// [Desktop Entry] group that Kestrel uses, and the rules of the Exec line.
namespace kestrel {

struct DesktopEntry
{
    QString type;
    QString name; // the unlocalised Name
    QString exec;
    QString tryExec;
    QString icon;
    QString path; // the working directory the entry asks for
    QStringList categories;
    bool terminal = false;
    bool hidden = false;
    bool noDisplay = false;
};

// The keys of the [Desktop Entry] group, with the string escapes (\s \n \t \r \\) undone; the
// first occurrence of a key counts, localised keys like Name[de] are other keys. Lists
// (Categories) are split at unescaped ";".
DesktopEntry parseDesktopEntry(QByteArrayView text);

// The words of an Exec value, unquoted by the desktop entry rules ("..." with \" \` \$ \\ inside;
// '...' is accepted too, as many entries use it).
QStringList splitExec(const QString& exec);

// The program an Exec value starts: its first word after a leading `env NAME=value ...`.
QString execProgram(const QString& exec);

// The argument list an entry starts, its field codes filled in: %f and %u become the first of
// files, %F and %U all of them (nothing when there are none), %i becomes "--icon" and the Icon
// (nothing without one), %c the Name, %k entryPath, %% a "%"; the deprecated codes (%d %D %n
// %N %v %m) and unknown ones are dropped, a code being the whole character after the "%". Empty
// when the Exec line names no program.
QStringList execArguments(const DesktopEntry& entry, const QString& entryPath,
                          const QStringList& files = {});

} // namespace kestrel
