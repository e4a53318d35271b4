#include "platform/linux/icons/ByteReader.h"
#include "platform/linux/icons/IconResources.h"

#include <QHash>
#include <QSet>
#include <optional>

// PE/COFF: the resource directory (data directory 2) is a tree of three levels, type, name and
// language. Directory offsets are relative to the start of the resource data; the leaves hold
// RVAs, which the section table maps to file offsets.
namespace kestrel::icons {

namespace {

constexpr quint32 kTypeIcon = 3;
constexpr quint32 kTypeGroupIcon = 14;

struct Section
{
    quint64 virtualAddress = 0;
    quint64 rawSize = 0;
    quint64 rawOffset = 0;
};

struct DirectoryEntry
{
    quint32 id = 0; // a string offset when named
    bool named = false;
    quint32 offset = 0;
    bool isDirectory = false;
};

struct Leaf
{
    quint32 language = 0;
    QByteArrayView data;
};

class PeFile
{
public:
    explicit PeFile(QByteArrayView file) : m_reader(file) {}

    bool readHeaders();
    int groupCount();
    IconGroup group(int index);

private:
    // The root's RT_GROUP_ICON and RT_ICON type entries; false without the group type.
    bool findTypes(DirectoryEntry* groupType, DirectoryEntry* iconType);
    QByteArrayView dataAt(quint64 rva, quint64 size);
    // Entries of the directory at offset that lie in the data, at most kMaxDirectoryEntries.
    int entryCount(quint32 offset);
    // Reads entry i of the directory at offset; false when the tree's budget is spent.
    bool entryAt(quint32 offset, int i, DirectoryEntry* entry);
    // Calls visit for each entry until it returns false or the budget is spent.
    template <typename Visit> void forEachEntry(quint32 offset, Visit visit);
    // The data of a name's entry in language, else of its first entry whose data is in the file.
    std::optional<Leaf> leaf(const DirectoryEntry& name, std::optional<quint32> language);

    ByteReader m_reader;
    ByteReader m_resources{QByteArrayView()};
    QList<Section> m_sections;
    quint64 m_resourceRva = 0;
    int m_budget = kMaxVisitedEntries;
};

bool PeFile::readHeaders()
{
    const quint64 pe = m_reader.u32(0x3C);
    if (!m_reader.startsWithAt(pe, QByteArrayView("PE\0\0", 4)))
        return false;
    const quint64 coff = pe + 4;
    const int sectionCount = qMin<int>(m_reader.u16(coff + 2), kMaxSections);
    const quint64 optionalSize = m_reader.u16(coff + 16);
    const quint64 optional = coff + 20;
    quint64 directoryCountAt = 0;
    switch (m_reader.u16(optional)) {
    case 0x10b: // PE32
        directoryCountAt = 92;
        break;
    case 0x20b: // PE32+
        directoryCountAt = 108;
        break;
    default:
        return false;
    }
    const quint64 directories = directoryCountAt + 4;
    constexpr quint64 kResourceDirectory = 2;
    if (!m_reader.ok() || m_reader.u32(optional + directoryCountAt) <= kResourceDirectory ||
        optionalSize < directories + (kResourceDirectory + 1) * 8)
        return false;
    m_resourceRva = m_reader.u32(optional + directories + kResourceDirectory * 8);
    if (!m_reader.ok() || m_resourceRva == 0)
        return false;

    const quint64 table = optional + optionalSize;
    for (int i = 0; i < sectionCount; ++i) {
        const quint64 header = table + quint64(i) * 40;
        if (!m_reader.contains(header, 40))
            break;
        m_sections.append(
            {m_reader.u32(header + 12), m_reader.u32(header + 16), m_reader.u32(header + 20)});
    }

    // The resource tree runs from its RVA to the end of the section that holds it.
    for (const Section& section : std::as_const(m_sections)) {
        if (m_resourceRva >= section.virtualAddress &&
            m_resourceRva - section.virtualAddress < section.rawSize) {
            const quint64 start = m_resourceRva - section.virtualAddress;
            m_resources = ByteReader(
                m_reader.sliceClamped(section.rawOffset + start, section.rawSize - start));
            return m_resources.size() > 0;
        }
    }
    return false;
}

// Resource data must lie in the file-backed part of one section.
QByteArrayView PeFile::dataAt(quint64 rva, quint64 size)
{
    for (const Section& section : std::as_const(m_sections)) {
        if (rva < section.virtualAddress)
            continue;
        const quint64 start = rva - section.virtualAddress;
        if (start < section.rawSize && size <= section.rawSize - start)
            return m_reader.slice(section.rawOffset + start, size);
    }
    return {};
}

int PeFile::entryCount(quint32 offset)
{
    // IMAGE_RESOURCE_DIRECTORY: 12 bytes of dates and versions, then the named and ID counts.
    if (!m_resources.contains(offset, 16))
        return 0;
    const int listed =
        m_resources.u16(quint64(offset) + 12) + m_resources.u16(quint64(offset) + 14);
    const quint64 room = (m_resources.size() - offset - 16) / 8;
    return int(qMin<quint64>(qMin(listed, kMaxDirectoryEntries), room));
}

bool PeFile::entryAt(quint32 offset, int i, DirectoryEntry* entry)
{
    if (m_budget <= 0)
        return false;
    --m_budget;
    const quint64 at = quint64(offset) + 16 + quint64(i) * 8;
    const quint32 name = m_resources.u32(at);
    const quint32 target = m_resources.u32(at + 4);
    *entry = {name & 0x7fffffffu, (name >> 31) != 0, target & 0x7fffffffu, (target >> 31) != 0};
    return true;
}

template <typename Visit> void PeFile::forEachEntry(quint32 offset, Visit visit)
{
    const int count = entryCount(offset);
    DirectoryEntry entry;
    for (int i = 0; i < count && entryAt(offset, i, &entry); ++i) {
        if (!visit(entry))
            return;
    }
}

std::optional<Leaf> PeFile::leaf(const DirectoryEntry& name, std::optional<quint32> language)
{
    std::optional<Leaf> first;
    if (!name.isDirectory)
        return first;
    std::optional<Leaf> found;
    forEachEntry(name.offset, [&](const DirectoryEntry& entry) {
        if (entry.isDirectory) // a tree deeper than three levels is not a resource tree
            return true;
        if (first && entry.id != language)
            return true; // only the wanted language can still do better than the first
        // IMAGE_RESOURCE_DATA_ENTRY: RVA, size, code page, reserved.
        if (!m_resources.contains(entry.offset, 16))
            return true;
        const quint64 rva = m_resources.u32(entry.offset);
        const quint64 size = m_resources.u32(quint64(entry.offset) + 4);
        const QByteArrayView data = dataAt(rva, size);
        if (data.isEmpty())
            return true;
        const Leaf candidate{entry.id, data};
        if (!language || entry.id == *language) {
            found = candidate;
            return false;
        }
        first = candidate;
        return true;
    });
    return found ? found : first;
}

bool PeFile::findTypes(DirectoryEntry* groupType, DirectoryEntry* iconType)
{
    bool haveGroups = false, haveIcons = false;
    *iconType = DirectoryEntry{};
    forEachEntry(0, [&](const DirectoryEntry& type) {
        if (!type.named && type.isDirectory) {
            if (type.id == kTypeGroupIcon && !haveGroups) {
                *groupType = type;
                haveGroups = true;
            } else if (type.id == kTypeIcon && !haveIcons) {
                *iconType = type;
                haveIcons = true;
            }
        }
        return !(haveGroups && haveIcons);
    });
    return haveGroups;
}

int PeFile::groupCount()
{
    DirectoryEntry groupType, iconType;
    if (!findTypes(&groupType, &iconType))
        return 0;
    return qMin(entryCount(groupType.offset), kMaxIcons);
}

IconGroup PeFile::group(int index)
{
    DirectoryEntry groupType, iconType, name;
    if (index < 0 || index >= kMaxIcons || !findTypes(&groupType, &iconType) ||
        index >= entryCount(groupType.offset) || !entryAt(groupType.offset, index, &name))
        return {};
    const std::optional<Leaf> group = leaf(name, std::nullopt);
    if (!group)
        return {};

    // Only the icons this group names are looked for; the first name entry with an ID counts.
    const QList<quint16> ids = groupImageIds(group->data);
    QSet<quint16> wanted(ids.begin(), ids.end());
    QHash<quint16, QByteArrayView> icons;
    if (iconType.isDirectory && !wanted.isEmpty()) {
        forEachEntry(iconType.offset, [&](const DirectoryEntry& entry) {
            if (!entry.named && entry.id <= 0xffff && wanted.remove(quint16(entry.id))) {
                // A group names its images by ID: the one in the group's language if there is one.
                if (const std::optional<Leaf> icon = leaf(entry, group->language))
                    icons.insert(quint16(entry.id), icon->data);
            }
            return !wanted.isEmpty();
        });
    }
    return groupFromDirectory(group->data, [&](quint16 id) { return icons.value(id); });
}

} // namespace

int peIconCount(QByteArrayView file)
{
    PeFile pe(file);
    return pe.readHeaders() ? pe.groupCount() : 0;
}

IconGroup peIconGroup(QByteArrayView file, int index)
{
    PeFile pe(file);
    return pe.readHeaders() ? pe.group(index) : IconGroup();
}

} // namespace kestrel::icons
