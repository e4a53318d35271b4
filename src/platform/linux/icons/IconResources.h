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

// One icon: the images of one icon group of a program, or all images of an .ico file (its
// sizes and colour depths). Each image is a view into the file's bytes holding a DIB or a PNG.
// An icon whose resource is damaged still occupies its index but has no images.
struct IconGroup
{
    QList<QByteArrayView> images;
};

// Caps that keep hostile files from costing much time or memory. Counting the icons or building
// one of them reads at most kMaxVisitedEntries directory entries and kMaxImagesPerGroup images,
// and holds no more than one icon's images, however the file's tables multiply.
inline constexpr int kMaxDirectoryEntries = 4096; // entries read from one resource directory
inline constexpr int kMaxVisitedEntries = 65536;  // entries read from one resource tree
inline constexpr int kMaxImagesPerGroup = 256;
inline constexpr int kMaxSections = 96; // as many as Windows loads
inline constexpr int kMaxIcons = 4096;  // icons counted in one file

IconFileKind detectIconFileKind(QByteArrayView file);

// How many icons the file holds, at most kMaxIcons: the icon groups of a program or library in
// their index order, 1 for an .ico file; 0 when it holds none or is not one of the kinds above.
int iconCount(QByteArrayView file);

// The icon at index, built alone; no images when there is no such icon.
IconGroup iconGroup(QByteArrayView file, int index);

int peIconCount(QByteArrayView file);
IconGroup peIconGroup(QByteArrayView file, int index);
int neIconCount(QByteArrayView file);
IconGroup neIconGroup(QByteArrayView file, int index);
IconGroup icoIcon(QByteArrayView file);

// The icon resource IDs that a group directory (GRPICONDIR, the same layout in PE and NE files)
// names, at most kMaxImagesPerGroup; none when it is not a group directory.
QList<quint16> groupImageIds(QByteArrayView directory);

// The images of a group directory, looked up by icon resource ID. Entries whose ID lookupIcon
// cannot resolve are left out.
IconGroup groupFromDirectory(QByteArrayView directory,
                             const std::function<QByteArrayView(quint16 id)>& lookupIcon);

} // namespace kestrel::icons
