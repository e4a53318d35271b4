#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Windows program files made byte by byte, for cases no tool at hand produces: 16-bit programs,
// and programs whose headers a test damages at known places.
namespace kestrel::icons::test {

// A PE file with only a resource section holding RT_ICON resources with IDs 1, 2, ... and
// RT_GROUP_ICON resources with IDs 1, 2, ..., each naming icon IDs.
struct PeSpec
{
    QList<QByteArray> icons;
    QList<QList<quint16>> groups;
    bool pe32Plus = true;
    // The group list is repeated this many times; the copies (IDs after the originals') share
    // the originals' language directories and data, as a crafted file can.
    int groupRepeat = 1;
};

// The file and where its parts are, for tests that damage them.
struct BuiltPe
{
    QByteArray bytes;
    qsizetype resourceSection = 0;     // file offset of the root resource directory
    qsizetype groupNameDirectory = 0;  // file offset of the RT_GROUP_ICON name directory
    qsizetype groupTypeEntry = 0;      // file offset of the root's RT_GROUP_ICON entry
    QList<qsizetype> iconDataEntries;  // IMAGE_RESOURCE_DATA_ENTRY of each icon
    QList<qsizetype> iconImages;       // the image bytes of each icon
    QList<qsizetype> groupDirectories; // the GRPICONDIR of each group
    qsizetype sectionHeader = 0;       // the .rsrc section's entry in the section table
};

BuiltPe buildPe(const PeSpec& spec);

// A 16-bit NE file with only a resource table.
struct NeGroup
{
    QByteArray name; // empty: an integer ID
    quint16 id = 0;
    QList<quint16> icons;
};

struct NeSpec
{
    QList<QByteArray> icons; // RT_ICON IDs 1, 2, ...
    QList<NeGroup> groups;
    quint16 alignShift = 4;
    // The group list is repeated this many times in the table, every copy pointing at the
    // original's data, as a crafted file can.
    int groupRepeat = 1;
};

struct BuiltNe
{
    QByteArray bytes;
    qsizetype resourceTable = 0; // file offset of the alignment shift
};

BuiltNe buildNe(const NeSpec& spec);

// An image as icon resources hold it: a BITMAPINFOHEADER with the height doubled, the pixels
// bottom-up in 32 bits with their alpha, then an AND mask that hides nothing.
QByteArray dibImage(const QImage& image);

// An .ico file of the images (DIBs or PNGs); the directory names no sizes, as for 256 pixels.
QByteArray buildIco(const QList<QByteArray>& images);

void putU16(QByteArray& bytes, qsizetype offset, quint16 value);
void putU32(QByteArray& bytes, qsizetype offset, quint32 value);

} // namespace kestrel::icons::test
