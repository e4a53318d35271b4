#pragma once

#include "platform/DesktopEntry.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QStringList>

// Icons of Linux programs: the Icon of the XDG desktop entry that starts the program, else the
// icon theme's icon named like the program.
namespace kestrel::icons {

using kestrel::DesktopEntry;
using kestrel::execProgram;
using kestrel::parseDesktopEntry;
using kestrel::splitExec;

// The Icon values of the desktop entries (in $XDG_DATA_HOME and $XDG_DATA_DIRS, earlier ones
// hiding later ones with the same desktop-file ID) that start programPath, best match first.
QStringList desktopIconsFor(const QString& programPath);

// Folders holding icon themes: ~/.icons, $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS/icons.
QStringList iconThemeDirs();

// An image file drawn into a room of 32x32 as icons are (fitToDrawSize), ARGB32_Premultiplied;
// null if unreadable. An .svg file is drawn to fit 32x32 through Qt's SVG module, on the
// QGuiApplication's thread only (its text needs the application's fonts).
QImage iconFileImage(const QString& file);

// A theme icon through QIcon::fromTheme, with the XDG folders on the search path and "hicolor"
// as the theme when the platform names none. Null without a QGuiApplication or off its thread.
QImage themeIcon(const QString& name);

// The hicolor theme's apps icon read straight from the folders (PNG, XPM or SVG), the size
// nearest to 32 first, a drawing of the "scalable" folder right after an image of exactly 32;
// this works without the theme's index.theme, and for images without a QGuiApplication.
QImage hicolorIcon(const QString& name, const QStringList& themeDirs);

// name, name.png, name.xpm or name.svg in one of the folders (like /usr/share/pixmaps).
QImage pixmapIcon(const QString& name, const QStringList& pixmapDirs);

// An Icon value: an absolute file, or a name looked up in the theme, hicolor and the pixmaps.
QImage namedIcon(const QString& icon);

// The icon of a Linux program, or null.
QImage programIcon(const QString& programPath);

} // namespace kestrel::icons
