/*
 * Tells from its leading bytes whether a file is a PE program, an NE program or an .ico file, and
 * hands counting and building of icons to the matching reader. iconCount and iconGroup detect the
 * kind afresh on each call and keep no state. groupImageIds and groupFromDirectory are the shared
 * last step for program files, turning a group directory into image views. The views point into
 * the caller's bytes, which must outlive them.
 */
#include "platform/linux/icons/IconResources.h"

#include "platform/linux/icons/ByteReader.h"

namespace kestrel::icons {

IconFileKind detectIconFileKind(QByteArrayView file)
{
    ByteReader reader(file);
    if (reader.startsWithAt(0, "MZ")) {
        // An MZ file stores the position of its newer header at 0x3C; without a PE or NE signature
        // there it stays Unknown.
        const quint32 header = reader.u32(0x3C);
        if (reader.ok() && reader.startsWithAt(header, QByteArrayView("PE\0\0", 4)))
            return IconFileKind::PortableExecutable;
        if (reader.ok() && reader.startsWithAt(header, "NE"))
            return IconFileKind::NewExecutable;
        return IconFileKind::Unknown;
    }
    // ICONDIR: reserved 0, type 1 (2 would be a cursor), then 16 bytes per image.
    const quint16 count = reader.u16(4);
    // Three images need 48 bytes of entries after the 6-byte header, so such a file shorter than
    // 54 bytes is refused.
    if (reader.u16(0) == 0 && reader.u16(2) == 1 && count > 0 && reader.ok() &&
        reader.contains(6, quint64(count) * 16))
        return IconFileKind::IconFile;
    return IconFileKind::Unknown;
}

int iconCount(QByteArrayView file)
{
    switch (detectIconFileKind(file)) {
    case IconFileKind::PortableExecutable:
        return peIconCount(file);
    case IconFileKind::NewExecutable:
        return neIconCount(file);
    case IconFileKind::IconFile:
        return 1;
    case IconFileKind::Unknown:
        break;
    }
    return 0;
}

IconGroup iconGroup(QByteArrayView file, int index)
{
    if (index < 0 || index >= kMaxIcons)
        return {};
    switch (detectIconFileKind(file)) {
    case IconFileKind::PortableExecutable:
        return peIconGroup(file, index);
    case IconFileKind::NewExecutable:
        return neIconGroup(file, index);
    case IconFileKind::IconFile:
        return index == 0 ? icoIcon(file) : IconGroup();
    case IconFileKind::Unknown:
        break;
    }
    return {};
}

IconGroup icoIcon(QByteArrayView file)
{
    IconGroup icon;
    if (detectIconFileKind(file) != IconFileKind::IconFile)
        return icon;
    ByteReader reader(file);
    const int count = qMin<int>(reader.u16(4), kMaxImagesPerGroup);
    for (int i = 0; i < count; ++i) {
        // For i = 2 the entry starts at 38, with the image's length at 46 and its file offset at
        // 50.
        const quint64 entry = 6 + quint64(i) * 16;
        const QByteArrayView image = reader.slice(reader.u32(entry + 12), reader.u32(entry + 8));
        if (!image.isEmpty())
            icon.images.append(image);
    }
    return icon;
}

QList<quint16> groupImageIds(QByteArrayView directory)
{
    QList<quint16> ids;
    ByteReader reader(directory);
    const quint16 reserved = reader.u16(0);
    const quint16 type = reader.u16(2);
    const int count = qMin<int>(reader.u16(4), kMaxImagesPerGroup);
    if (!reader.ok() || reserved != 0 || type != 1)
        return ids;
    constexpr int kEntrySize = 14; // GRPICONDIRENTRY: the ICONDIRENTRY with a 16-bit ID last
    for (int i = 0; i < count; ++i) {
        const quint64 entry = 6 + quint64(i) * kEntrySize;
        // A directory cut short still yields the IDs of its whole entries.
        if (!reader.contains(entry, kEntrySize))
            break;
        ids.append(reader.u16(entry + 12));
    }
    return ids;
}

IconGroup groupFromDirectory(QByteArrayView directory,
                             const std::function<QByteArrayView(quint16 id)>& lookupIcon)
{
    IconGroup group;
    // Directory order is kept, and an ID listed twice gives its image twice.
    for (const quint16 id : groupImageIds(directory)) {
        const QByteArrayView image = lookupIcon(id);
        if (!image.isEmpty())
            group.images.append(image);
    }
    return group;
}

} // namespace kestrel::icons
