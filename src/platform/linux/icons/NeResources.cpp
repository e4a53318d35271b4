#include "platform/linux/icons/ByteReader.h"
#include "platform/linux/icons/IconResources.h"

#include <QHash>

// NE (16-bit Windows): the resource table is an alignment shift followed by one TYPEINFO per
// resource type, each with its NAMEINFO entries, ended by a type ID of 0. Offsets and lengths
// are counted in units of 1 << shift; integer type and name IDs have the top bit set.
namespace kestrel::icons {

namespace {

constexpr quint16 kTypeIcon = 0x8003;
constexpr quint16 kTypeGroupIcon = 0x800e;
constexpr quint16 kMaxAlignShift = 24;

} // namespace

QList<IconGroup> neIconGroups(QByteArrayView file)
{
    ByteReader reader(file);
    const quint64 ne = reader.u32(0x3C);
    if (!reader.startsWithAt(ne, "NE"))
        return {};
    const quint64 table = ne + reader.u16(ne + 0x24);
    const quint64 residentNames = ne + reader.u16(ne + 0x26);
    const quint16 shift = reader.u16(table);
    if (!reader.ok() || table == residentNames || shift > kMaxAlignShift)
        return {};

    QList<QByteArrayView> groupDirectories;
    QHash<quint16, QByteArrayView> icons;
    quint64 position = table + 2;
    int budget = kMaxVisitedEntries;
    bool truncated = false;
    for (int type = 0; type < kMaxDirectoryEntries && budget > 0 && !truncated; ++type) {
        if (!reader.contains(position, 8))
            break;
        const quint16 typeId = reader.u16(position);
        const int count = reader.u16(position + 2);
        if (typeId == 0)
            break;
        position += 8;
        for (int i = 0; i < count && budget > 0; ++i, --budget, position += 12) {
            if (!reader.contains(position, 12)) {
                truncated = true;
                break;
            }
            const quint64 offset = quint64(reader.u16(position)) << shift;
            const quint64 length = quint64(reader.u16(position + 2)) << shift;
            const quint16 id = reader.u16(position + 6);
            // Lengths are rounded up to the alignment, so the last resource may end past the file.
            const QByteArrayView data = reader.sliceClamped(offset, length);
            if (typeId == kTypeGroupIcon)
                groupDirectories.append(data);
            else if (typeId == kTypeIcon && (id & 0x8000) && !icons.contains(id & 0x7fff))
                icons.insert(id & 0x7fff, data);
        }
    }

    QList<IconGroup> result;
    for (const QByteArrayView directory : std::as_const(groupDirectories))
        result.append(groupFromDirectory(directory, [&](quint16 id) { return icons.value(id); }));
    return result;
}

} // namespace kestrel::icons
