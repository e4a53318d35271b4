#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// Icons of program files, counted from 0, for the program buttons.
namespace kestrel::icons {

// How many icons the file holds: icon groups of a Windows program or library (at most
// kMaxIcons), 1 for an .ico file (its images are the sizes of one icon) and for a Linux program
// with a desktop-entry or theme icon, otherwise 0. Never throws. Looking up a Linux program's
// icon uses QIcon, so call this from the GUI thread.
int countIcons(const QString& path);

// The icon at index (from 0) as an ARGB32_Premultiplied image of 32x32: the image of the icon
// that chooseImage prefers, drawn into the 32x32 as fitToDrawSize says. Null when there is no
// such icon. Only that icon is read, at a cost bounded for any file.
QImage loadIcon(const QString& path, int index);

// The same for the bytes of a Windows program, library or .ico file.
int countIconsInData(QByteArrayView file);
QImage loadIconFromData(QByteArrayView file, int index);

// Files larger than this are looked at only up to this size.
inline constexpr qint64 kMaxMappedBytes = qint64(1) << 30;
// When a file cannot be mapped, this much of it is read instead.
inline constexpr qint64 kMaxReadBytes = qint64(64) << 20;

} // namespace kestrel::icons
