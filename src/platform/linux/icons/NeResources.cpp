#include "platform/linux/icons/ByteReader.h"
#include "platform/linux/icons/IconResources.h"

#include <QHash>
#include <QSet>

// NE (16-bit Windows): the resource table is an alignment shift followed by one TYPEINFO per
// resource type, each with its NAMEINFO entries, ended by a type ID of 0. Offsets and lengths
// are counted in units of 1 << shift; integer type and name IDs have the top bit set.
namespace kestrel::icons {

namespace {

constexpr quint16 kTypeIcon = 0x8003;
constexpr quint16 kTypeGroupIcon = 0x800e;
constexpr quint16 kMaxAlignShift = 24;

struct NeResource
{
    quint16 typeId = 0;
    quint16 id = 0;
    QByteArrayView data;
};

// The resources of the table in order, each visit returning whether to go on. A table lists up
// to 65535 resources per type, so every walk reads at most kMaxVisitedEntries of them.
template <typename Visit> void forEachResource(QByteArrayView file, Visit visit)
{
    ByteReader reader(file);
    const quint64 ne = reader.u32(0x3C);
    if (!reader.startsWithAt(ne, "NE"))
        return;
    const quint64 table = ne + reader.u16(ne + 0x24);
    const quint64 residentNames = ne + reader.u16(ne + 0x26);
    const quint16 shift = reader.u16(table);
    if (!reader.ok() || table == residentNames || shift > kMaxAlignShift)
        return;

    quint64 position = table + 2;
    int budget = kMaxVisitedEntries;
    for (int type = 0; type < kMaxDirectoryEntries && budget > 0; ++type) {
        if (!reader.contains(position, 8))
            return;
        const quint16 typeId = reader.u16(position);
        const int count = reader.u16(position + 2);
        if (typeId == 0)
            return;
        position += 8;
        for (int i = 0; i < count; ++i, position += 12) {
            if (budget-- <= 0 || !reader.contains(position, 12))
                return;
            const quint64 offset = quint64(reader.u16(position)) << shift;
            const quint64 length = quint64(reader.u16(position + 2)) << shift;
            // Lengths are rounded up to the alignment, so the last resource may end past the file.
            if (!visit(NeResource{typeId, reader.u16(position + 6),
                                  reader.sliceClamped(offset, length)}))
                return;
        }
    }
}

} // namespace

int neIconCount(QByteArrayView file)
{
    int count = 0;
    forEachResource(file, [&](const NeResource& resource) {
        if (resource.typeId == kTypeGroupIcon)
            ++count;
        return count < kMaxIcons;
    });
    return count;
}

IconGroup neIconGroup(QByteArrayView file, int index)
{
    if (index < 0 || index >= kMaxIcons)
        return {};
    QByteArrayView directory;
    bool found = false;
    int groups = 0;
    forEachResource(file, [&](const NeResource& resource) {
        if (resource.typeId == kTypeGroupIcon && groups++ == index) {
            directory = resource.data;
            found = true;
        }
        return !found;
    });
    if (!found)
        return {};

    // Only the icons this group names are looked for; the first resource with an ID counts.
    const QList<quint16> ids = groupImageIds(directory);
    QSet<quint16> wanted(ids.begin(), ids.end());
    QHash<quint16, QByteArrayView> icons;
    forEachResource(file, [&](const NeResource& resource) {
        if (resource.typeId == kTypeIcon && (resource.id & 0x8000) &&
            wanted.remove(resource.id & 0x7fff))
            icons.insert(resource.id & 0x7fff, resource.data);
        return !wanted.isEmpty();
    });
    return groupFromDirectory(directory, [&](quint16 id) { return icons.value(id); });
}

} // namespace kestrel::icons
