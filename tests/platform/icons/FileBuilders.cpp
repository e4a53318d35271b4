/*
 * Builds small PE, NE and ICO files in memory from lists of images, and turns a QImage into a DIB
 * to put in them. Each builder starts from zero-filled bytes, writes the needed fields at fixed
 * offsets and appends the image data behind them. The group directories are made before the rest,
 * since both program formats store them as resources beside the icons. The PE and NE builders also
 * return file offsets of parts they wrote, so that a test can damage one field without searching
 * for it.
 */
#include "FileBuilders.h"

#include <QtEndian>
#include <cstring>

namespace kestrel::icons::test {

// Overwrites two bytes in place and does not grow the array, so offset + 2 must not exceed its
// size.
void putU16(QByteArray& bytes, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void putU32(QByteArray& bytes, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

namespace {

void padTo(QByteArray& bytes, qsizetype alignment)
{
    while (bytes.size() % alignment != 0)
        bytes.append('\0');
}

// A GRPICONDIR naming the given icons, with their sizes read from the images' headers.
QByteArray groupDirectory(const QList<QByteArray>& icons, const QList<quint16>& ids)
{
    // A 6-byte header and 14 bytes per icon: two IDs make 34 bytes.
    QByteArray directory(6 + 14 * ids.size(), '\0');
    putU16(directory, 2, 1);
    putU16(directory, 4, quint16(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qsizetype entry = 6 + 14 * i;
        // IDs count from 1. One that matches no icon gets an empty image: its entry has size 0 but
        // still carries the ID.
        const QByteArray image = ids[i] >= 1 && ids[i] <= icons.size() ? icons[ids[i] - 1] : "";
        // The fields below are at these places in a DIB only; for a PNG the width, height and
        // depth stay 0.
        if (image.size() >= 40 && !image.startsWith("\x89PNG")) {
            const auto* header = reinterpret_cast<const uchar*>(image.constData());
            // The field is one byte wide, so a width of 256 becomes 0, which is how icon
            // directories write 256.
            directory[entry] = char(qFromLittleEndian<qint32>(header + 4));
            // The DIB's height counts the colour rows and the mask rows together: 64 there is 32
            // here.
            directory[entry + 1] = char(qFromLittleEndian<qint32>(header + 8) / 2);
            putU16(directory, entry + 4, 1);
            putU16(directory, entry + 6, qFromLittleEndian<quint16>(header + 14));
        }
        putU32(directory, entry + 8, quint32(image.size()));
        putU16(directory, entry + 12, ids[i]);
    }
    return directory;
}

} // namespace

QByteArray dibImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const qsizetype width = image.width(), height = image.height();
    // A mask row has one bit per pixel, padded to 4 bytes: 16 pixels take 4 bytes, 33 take 8.
    const qsizetype maskStride = ((width + 31) / 32) * 4;
    // For 32x32 this is 40 + 4096 + 128 = 4264 bytes. The mask at the end is left at 0, so it
    // hides no pixel.
    QByteArray dib(40 + width * 4 * height + maskStride * height, '\0');
    putU32(dib, 0, 40);
    putU32(dib, 4, quint32(width));
    putU32(dib, 8, quint32(2 * height));
    putU16(dib, 12, 1);
    putU16(dib, 14, 32);
    for (qsizetype y = 0; y < height; ++y) {
        // The first row stored is the last one of the image.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(int(height - 1 - y)));
        for (qsizetype x = 0; x < width; ++x)
            putU32(dib, 40 + (y * width + x) * 4, row[x]); // BGRA in memory, as a DIB stores it
    }
    return dib;
}

QByteArray buildIco(const QList<QByteArray>& images)
{
    // The directory has its full length from the start, so the first image of two begins at 6 + 2
    // * 16 = 38.
    QByteArray ico(6 + 16 * images.size(), '\0');
    putU16(ico, 2, 1);
    putU16(ico, 4, quint16(images.size()));
    for (qsizetype i = 0; i < images.size(); ++i) {
        putU16(ico, 6 + 16 * i + 4, 1);
        putU16(ico, 6 + 16 * i + 6, 32);
        putU32(ico, 6 + 16 * i + 8, quint32(images[i].size()));
        // The current size is where this image will begin, so it has to be read before the image
        // is appended.
        putU32(ico, 6 + 16 * i + 12, quint32(ico.size()));
        ico += images[i];
    }
    return ico;
}

BuiltPe buildPe(const PeSpec& spec)
{
    constexpr quint32 kSectionRva = 0x1000;
    constexpr qsizetype kSectionFileOffset = 0x200;
    QList<QByteArray> groupData;
    for (const QList<quint16>& ids : spec.groups)
        groupData.append(groupDirectory(spec.icons, ids));

    // The resource section: root, two name directories, one language directory per resource,
    // the data entries, then the data.
    const qsizetype icons = spec.icons.size(), groups = spec.groups.size();
    // Copies get a name entry each, but no language directory or data entry of their own.
    const qsizetype listedGroups = groups * spec.groupRepeat;
    const qsizetype root = 0;
    // All these offsets count from the start of the section. With 3 icons and 3 groups, not
    // repeated, iconNames is 32, groupNames 72, languages 112, dataEntries 256 and data 352.
    const qsizetype iconNames = root + 16 + 2 * 8;
    const qsizetype groupNames = iconNames + 16 + 8 * icons;
    const qsizetype languages = groupNames + 16 + 8 * listedGroups;
    const qsizetype dataEntries = languages + 24 * (icons + groups);
    qsizetype data = dataEntries + 16 * (icons + groups);
    QByteArray section(data, '\0');
    BuiltPe built;

    const auto directory = [&](qsizetype at, int idEntries) {
        putU16(section, at + 14, idEntries);
    };
    // The high bit of the target tells a subdirectory from a data entry. Either way the target is
    // an offset within the section, while the data entry itself holds an RVA.
    const auto entry = [&](qsizetype at, quint32 id, quint32 target, bool subdirectory) {
        putU32(section, at, id);
        putU32(section, at + 4, target | (subdirectory ? 0x80000000u : 0));
    };
    directory(root, 2);
    entry(root + 16, 3, quint32(iconNames), true);
    entry(root + 24, 14, quint32(groupNames), true);
    directory(iconNames, int(icons));
    directory(groupNames, int(listedGroups));
    // With 3 groups listed twice, copy 3 gets ID 4 and leads to the first group's language
    // directory. Without groups the loop does not run, so the remainder is not taken by zero.
    for (qsizetype copy = groups; copy < listedGroups; ++copy)
        entry(groupNames + 16 + 8 * copy, quint32(copy + 1),
              quint32(languages + 24 * (icons + copy % groups)), true);
    for (qsizetype i = 0; i < icons + groups; ++i) {
        const bool isIcon = i < icons;
        const qsizetype names = isIcon ? iconNames : groupNames;
        const qsizetype index = isIcon ? i : i - icons;
        entry(names + 16 + 8 * index, quint32(index + 1), quint32(languages + 24 * i), true);
        directory(languages + 24 * i, 1);
        entry(languages + 24 * i + 16, 1033, quint32(dataEntries + 16 * i), false);
        const QByteArray& blob = isIcon ? spec.icons[i] : groupData[index];
        padTo(section, 4);
        // Read after the padding, so this is the aligned start of the blob. An offset of 352
        // becomes RVA 0x1160 in the data entry and file offset 864 in BuiltPe.
        data = section.size();
        section.append(blob);
        putU32(section, dataEntries + 16 * i, kSectionRva + quint32(data));
        putU32(section, dataEntries + 16 * i + 4, quint32(blob.size()));
        if (isIcon) {
            built.iconDataEntries.append(kSectionFileOffset + dataEntries + 16 * i);
            built.iconImages.append(kSectionFileOffset + data);
        } else {
            built.groupDirectories.append(kSectionFileOffset + data);
        }
    }
    // Taken before the padding: the virtual size is the length in use, the raw size written below
    // includes the fill.
    const qsizetype virtualSize = section.size();
    padTo(section, 0x200);

    QByteArray& file = built.bytes;
    // The headers must fit before the section: with PE32+ the section table ends at 0x170, below
    // 0x200.
    file = QByteArray(kSectionFileOffset, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    const qsizetype pe = 0x40;
    putU32(file, 0x3C, quint32(pe));
    std::memcpy(file.data() + pe, "PE\0\0", 4);
    const qsizetype coff = pe + 4;
    // 16 data directories of 8 bytes follow 112 fixed bytes in PE32+ and 96 in PE32, which gives
    // 240 and 224.
    const quint16 optionalSize = spec.pe32Plus ? 240 : 224;
    putU16(file, coff, spec.pe32Plus ? 0x8664 : 0x14c);
    putU16(file, coff + 2, 1);
    putU16(file, coff + 16, optionalSize);
    putU16(file, coff + 18, 0x0102);
    const qsizetype optional = coff + 20;
    putU16(file, optional, spec.pe32Plus ? 0x20b : 0x10b);
    if (spec.pe32Plus)
        putU32(file, optional + 24, 0x400000); // low half of the 64-bit image base
    else
        putU32(file, optional + 28, 0x400000);
    putU32(file, optional + 32, 0x1000); // section alignment
    putU32(file, optional + 36, 0x200);  // file alignment
    // The image size is the page before the section plus the section rounded up to whole pages:
    // 0x1801 bytes give 0x3000.
    putU32(file, optional + 56, kSectionRva + quint32((virtualSize + 0xfff) & ~0xfff));
    putU32(file, optional + 60, quint32(kSectionFileOffset));
    putU16(file, optional + 68, 2); // GUI subsystem
    const qsizetype directories = optional + (spec.pe32Plus ? 112 : 96);
    putU32(file, directories - 4, 16);
    // The resource table is data directory number 2, counted from 0.
    putU32(file, directories + 2 * 8, kSectionRva);
    putU32(file, directories + 2 * 8 + 4, quint32(virtualSize));
    const qsizetype header = optional + optionalSize;
    built.sectionHeader = header;
    std::memcpy(file.data() + header, ".rsrc", 5);
    putU32(file, header + 8, quint32(virtualSize));
    putU32(file, header + 12, kSectionRva);
    putU32(file, header + 16, quint32(section.size()));
    putU32(file, header + 20, quint32(kSectionFileOffset));
    putU32(file, header + 36, 0x40000040); // initialised, readable data
    file.append(section);

    built.resourceSection = kSectionFileOffset + root;
    built.groupNameDirectory = kSectionFileOffset + groupNames;
    built.groupTypeEntry = kSectionFileOffset + root + 24;
    return built;
}

BuiltNe buildNe(const NeSpec& spec)
{
    constexpr quint16 kTypeIcon = 0x8003, kTypeGroupIcon = 0x800e;
    const qsizetype unit = qsizetype(1) << spec.alignShift;
    QList<QByteArray> groupData;
    for (const NeGroup& group : spec.groups)
        groupData.append(groupDirectory(spec.icons, group.icons));

    // The resource table: shift, TYPEINFO + NAMEINFOs per type, 0, the names, 0.
    QByteArray table(2, '\0');
    putU16(table, 0, spec.alignShift);
    // Where the data will lie is not known until the table is complete, so its NAMEINFOs are
    // remembered and filled in at the end. The pointer leads into spec.icons or groupData, which
    // must not change until then.
    struct Placement
    {
        QList<qsizetype> nameInfos; // every NAMEINFO pointing at the data
        const QByteArray* data;
    };
    QList<Placement> placements;
    // Adds a type with zeroed NAMEINFOs and returns the table offset of the first one.
    const auto addType = [&](quint16 type, qsizetype count) {
        const qsizetype at = table.size();
        table.append(QByteArray(8 + 12 * count, '\0'));
        putU16(table, at, type);
        putU16(table, at + 2, quint16(count));
        return at + 8;
    };
    const qsizetype iconInfos = addType(kTypeIcon, spec.icons.size());
    for (qsizetype i = 0; i < spec.icons.size(); ++i) {
        putU16(table, iconInfos + 12 * i + 4, 0x1c10); // movable, pure, discardable
        // The high bit marks an integer ID; without it the field is the offset of a name.
        putU16(table, iconInfos + 12 * i + 6, quint16(0x8000 | (i + 1)));
        placements.append({{iconInfos + 12 * i}, &spec.icons[i]});
    }
    const qsizetype groups = spec.groups.size();
    const qsizetype groupInfos = addType(kTypeGroupIcon, groups * spec.groupRepeat);
    for (qsizetype i = 0; i < groups; ++i) {
        Placement placement{{}, &groupData[i]};
        // Steps through the copies of one group: with 2 groups listed 3 times, i = 1 covers
        // NAMEINFOs 1, 3 and 5.
        for (qsizetype copy = i; copy < groups * spec.groupRepeat; copy += groups) {
            putU16(table, groupInfos + 12 * copy + 4, 0x1c10);
            putU16(table, groupInfos + 12 * copy + 6, quint16(0x8000 | spec.groups[i].id));
            placement.nameInfos.append(groupInfos + 12 * copy);
        }
        placements.append(placement);
    }
    table.append(QByteArray(2, '\0'));
    for (qsizetype i = 0; i < groups; ++i) {
        if (spec.groups[i].name.isEmpty())
            continue;
        // Replaces the integer ID written above. The table's size is where the name's length byte
        // goes next, so this has to come before the appends.
        for (qsizetype copy = i; copy < groups * spec.groupRepeat; copy += groups)
            putU16(table, groupInfos + 12 * copy + 6, quint16(table.size())); // from the table
        // The length is a single byte, so a name can have at most 255 characters.
        table.append(char(spec.groups[i].name.size()));
        table.append(spec.groups[i].name);
    }
    table.append('\0');

    QByteArray file(0x80, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    putU32(file, 0x3C, 0x40);
    const qsizetype ne = 0x40;
    file[ne] = 'N';
    file[ne + 1] = 'E';
    file[ne + 2] = 5; // linker version
    const quint16 tableOffset = 0x40;
    // Offsets in the NE header are 16 bits wide and count from that header, so the table and the
    // names must stay below 64 KB together.
    const quint16 residentNames = quint16(tableOffset + table.size());
    const QByteArray moduleName("\x07"
                                "FIXTURE\0\0\0",
                                11); // name, ordinal 0, end of table
    const quint16 afterNames = quint16(residentNames + moduleName.size());
    putU16(file, ne + 0x04, afterNames);  // entry table, empty
    putU16(file, ne + 0x0C, 0x0302);      // flags: multiple data, Windows API
    putU16(file, ne + 0x22, tableOffset); // segment table, no segments
    putU16(file, ne + 0x24, tableOffset);
    putU16(file, ne + 0x26, residentNames);
    putU16(file, ne + 0x28, afterNames); // module references, none
    putU16(file, ne + 0x2A, afterNames); // imported names, none
    putU16(file, ne + 0x32, spec.alignShift);
    file[ne + 0x36] = 2; // Windows
    putU16(file, ne + 0x3E, 0x030a);
    BuiltNe built;
    // The file is 0x80 bytes long here, which matches tableOffset counted from the NE header at
    // 0x40.
    built.resourceTable = file.size();
    file.append(table);
    file.append(moduleName);
    for (const Placement& placement : std::as_const(placements)) {
        // Offsets are stored in units, so data can begin only at a multiple of one.
        padTo(file, unit);
        for (const qsizetype nameInfo : placement.nameInfos) {
            const qsizetype at = built.resourceTable + nameInfo;
            putU16(file, at, quint16(file.size() / unit));
            // Rounded up so that the end is not cut off: 4264 bytes in units of 16 give 267, which
            // is 4272 bytes.
            putU16(file, at + 2, quint16((placement.data->size() + unit - 1) / unit));
        }
        file.append(*placement.data);
    }
    // The last resource's length was rounded up too; without this padding it would reach past the
    // end of the file.
    padTo(file, unit);
    built.bytes = file;
    return built;
}

} // namespace kestrel::icons::test
