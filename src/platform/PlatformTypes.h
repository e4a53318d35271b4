#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Values that cross the platform interface. QtCore only, so plain logic can use them.
namespace kestrel {

enum class DockEdge
{
    Top,
    Bottom
};

enum class MessageIcon
{
    None,
    Information,
    Exclamation,
    Question,
    Stop
};
enum class MessageButtons
{
    Ok,
    OkCancel,
    YesNo
};
enum class MessageResult
{
    Ok,
    Cancel,
    Yes,
    No
};

// The three ways the exit button ends the desktop session.
enum class SessionEnd
{
    Reboot,
    Restart,
    Logout
};

// The answer to a request to end the session.
struct SessionEndAnswer
{
    QString error; // why the request was refused or could not be made; empty when it was taken
    // The desktop's session manager took it: it asks every program before the session ends,
    // this one too, and the user may still cancel it there.
    bool byDesktop = false;
};

// A top-level window of the desktop; 0 is none.
using WindowHandle = std::uintptr_t;

// A mounted volume a user would pick files from.
struct Volume
{
    QString mountPoint; // "/", "/home", "/media/usb"
    QString label;      // the volume's name, or its device when it has none
    QString fileSystem; // "ext4", "vfat", ...
    bool removable = false;

    bool operator==(const Volume&) const = default;
};

// The volume that holds a path and its free space.
struct VolumeSpace
{
    QString mountPoint;
    std::int64_t freeBytes = 0;
};

// Where the desktop keeps its settings and applications (the XDG base folders, most important
// first), the names the current desktop goes by (lower case), and the terminal the user named:
// what the desktop's default applications are found from.
struct DesktopFolders
{
    QString configHome;
    QStringList configDirs;
    QString dataHome;
    QStringList dataDirs;
    QStringList currentDesktops;
    QString terminal; // $TERMINAL as it stands: a program, maybe with arguments

    bool operator==(const DesktopFolders&) const = default;
};

} // namespace kestrel
