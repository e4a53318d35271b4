#pragma once

#include "platform/DesktopEntry.h"
#include "platform/PlatformTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The desktop's own applications, found the freedesktop.org way: desktop entries by their
// desktop-file IDs, the default application of a MIME type from the MIME-apps lists
// (mimeapps.list) and the caches of update-desktop-database (mimeinfo.cache), and the
// applications of a menu category. Files are read with size limits; folders, pipes and devices
// are not read.
namespace kestrel {

// Finds an installed program by name: its full path, or empty.
using FindProgram = std::function<QString(const QString& name)>;

// The folders by the XDG base-directory rules from the environment (lookup gives a variable's
// value, empty when it is unset): unset or empty values take their defaults (home/.config,
// /etc/xdg, home/.local/share, /usr/local/share:/usr/share), relative folders are ignored,
// XDG_CURRENT_DESKTOP's ":"-separated names are lower-cased, TERMINAL is kept as it stands.
DesktopFolders desktopFoldersFrom(const std::function<QString(const char* name)>& lookup,
                                  const QString& home);

// An installed application: its desktop-file ID, the file and the entry.
struct DesktopApplication
{
    QString id;
    QString file;
    DesktopEntry entry;
};

// The application of a desktop-file ID ("org.gnome.gedit.desktop"): applications/<id> in the
// data folders, the user's first, where each "-" of the ID may also stand for a subfolder
// ("kde-kate.desktop" may be kde/kate.desktop). The first file found counts, also when it hides
// the application. Nothing when that file cannot be read or is larger than 256 KiB, is not
// Type=Application, is Hidden, has no program in Exec, or its TryExec or Exec program is neither
// an absolute path nor found by find.
std::optional<DesktopApplication> findApplication(const QString& id, const DesktopFolders& folders,
                                                  const FindProgram& find);

// The default application of a MIME type. The MIME-apps lists are read level by level, most
// important first: configHome, each of configDirs, dataHome/applications, each of
// dataDirs/applications; at each level <desktop>-mimeapps.list for each current desktop in
// turn, then mimeapps.list. The answer is the first installed application (findApplication)
// of, in this order:
//  1. the [Default Applications] of the lists, in order, that the [Removed Associations] of
//     their level or a more important one do not remove;
//  2. the [Added Associations] of the lists, in order, not removed by a more important level;
//  3. the mimeinfo.cache of each data folder (dataHome/applications first), not removed by its
//     own level or a more important one.
// Desktop-specific lists give defaults only. MIME types match without regard to case.
std::optional<DesktopApplication> defaultApplicationFor(const QString& mimeType,
                                                        const DesktopFolders& folders,
                                                        const FindProgram& find);

// The first installed application of a menu category (Categories=), looking through the data
// folders in order (an ID found earlier hides later ones) and each folder's IDs in sorted
// order; NoDisplay entries are not in the menu and do not count.
std::optional<DesktopApplication>
firstApplicationIn(const QString& category, const DesktopFolders& folders, const FindProgram& find);

} // namespace kestrel
