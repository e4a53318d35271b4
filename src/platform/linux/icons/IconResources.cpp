#include "platform/linux/icons/IconResources.h"

#include "platform/linux/icons/ByteReader.h"

namespace kestrel::icons {

IconFileKind detectIconFileKind(QByteArrayView file)
{
    ByteReader reader(file);
    if (reader.startsWithAt(0, "MZ")) {
        const quint32 header = reader.u32(0x3C);
        if (reader.ok() && reader.startsWithAt(header, QByteArrayView("PE\0\0", 4)))
            return IconFileKind::PortableExecutable;
        if (reader.ok() && reader.startsWithAt(header, "NE"))
            return IconFileKind::NewExecutable;
        return IconFileKind::Unknown;
    }
    // ICONDIR: reserved 0, type 1 (2 would be a cursor), then 16 bytes per image.
    const quint16 count = reader.u16(4);
    if (reader.u16(0) == 0 && reader.u16(2) == 1 && count > 0 && reader.ok() &&
        reader.contains(6, quint64(count) * 16))
        return IconFileKind::IconFile;
    return IconFileKind::Unknown;
}

QList<IconGroup> iconGroups(QByteArrayView file)
{
    switch (detectIconFileKind(file)) {
    case IconFileKind::PortableExecutable:
        return peIconGroups(file);
    case IconFileKind::NewExecutable:
        return neIconGroups(file);
    case IconFileKind::IconFile:
        return icoIconGroups(file);
    case IconFileKind::Unknown:
        break;
    }
    return {};
}

QList<IconGroup> icoIconGroups(QByteArrayView file)
{
    QList<IconGroup> icons;
    if (detectIconFileKind(file) != IconFileKind::IconFile)
        return icons;
    ByteReader reader(file);
    const int count = reader.u16(4);
    for (int i = 0; i < count; ++i) {
        const quint64 entry = 6 + quint64(i) * 16;
        const quint32 size = reader.u32(entry + 8);
        const quint32 offset = reader.u32(entry + 12);
        IconGroup icon;
        const QByteArrayView image = reader.slice(offset, size);
        if (!image.isEmpty())
            icon.images.append(image);
        icons.append(icon);
    }
    return icons;
}

IconGroup groupFromDirectory(QByteArrayView directory,
                             const std::function<QByteArrayView(quint16 id)>& lookupIcon)
{
    IconGroup group;
    ByteReader reader(directory);
    const quint16 reserved = reader.u16(0);
    const quint16 type = reader.u16(2);
    const int count = qMin<int>(reader.u16(4), kMaxImagesPerGroup);
    if (!reader.ok() || reserved != 0 || type != 1)
        return group;
    constexpr int kEntrySize = 14; // GRPICONDIRENTRY: the ICONDIRENTRY with a 16-bit ID last
    for (int i = 0; i < count; ++i) {
        const quint64 entry = 6 + quint64(i) * kEntrySize;
        if (!reader.contains(entry, kEntrySize))
            break;
        const QByteArrayView image = lookupIcon(reader.u16(entry + 12));
        if (!image.isEmpty())
            group.images.append(image);
    }
    return group;
}

} // namespace kestrel::icons
