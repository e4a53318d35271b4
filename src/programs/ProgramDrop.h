#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QWidget;

namespace kestrel {

struct App;

// Files dropped on a program button of the bar.

// The first of the dropped files that can define a program button: a local regular file that
// is a desktop entry (".desktop"), may be run, or is a program of the old desktop by its name;
// empty when there is none. The path keeps bytes that are not UTF-8.
QString droppedProgramFile(const QList<QUrl>& urls);

// Defines the program button of slot (1 to 21) from such a file: a program file with its name
// as the title and its icon, a desktop entry with the command of its Exec line, its Name as the
// title and its icon. Tells the user, over parent, why when the file defines nothing or the
// entry cannot be stored. Returns whether the entry was stored; the caller rebuilds the
// buttons.
bool defineProgramFromFile(App& app, QWidget* parent, int slot, const QString& path);

} // namespace kestrel
