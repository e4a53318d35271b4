#pragma once

#include <QByteArrayView>
#include <QList>
#include <functional>

// The icon resources of Windows program files and .ico files. Every function here only looks
// inside the bytes it is given and is safe on any input: a damaged file gives fewer icons or none.
namespace kestrel::icons {

enum class IconFileKind
{
    Unknown,
    PortableExecutable, // PE32 or PE32+ program or library
    NewExecutable,      // 16-bit Windows program or library
    IconFile,           // .ico
};

// One icon: the images of one icon group (of a program) or the single image of an .ico entry.
// Each image is a view into the file's bytes holding a DIB or a PNG. An icon whose resource is
// damaged still occupies its index but has no images.
struct IconGroup
{
    QList<QByteArrayView> images;
};

// Caps that keep hostile files from costing much time or memory.
inline constexpr int kMaxDirectoryEntries = 4096; // entries read from one resource directory
inline constexpr int kMaxVisitedEntries = 65536;  // entries read from one resource tree
inline constexpr int kMaxImagesPerGroup = 256;
inline constexpr int kMaxSections = 1024;

IconFileKind detectIconFileKind(QByteArrayView file);

// The icons of the file in their index order; empty when the file holds none or is not one of the
// kinds above.
QList<IconGroup> iconGroups(QByteArrayView file);

QList<IconGroup> peIconGroups(QByteArrayView file);
QList<IconGroup> neIconGroups(QByteArrayView file);
QList<IconGroup> icoIconGroups(QByteArrayView file);

// The images that a group directory (GRPICONDIR, the same layout in PE and NE files) names by
// icon resource ID. Entries whose ID lookupIcon cannot resolve are left out.
IconGroup groupFromDirectory(QByteArrayView directory,
                             const std::function<QByteArrayView(quint16 id)>& lookupIcon);

} // namespace kestrel::icons
