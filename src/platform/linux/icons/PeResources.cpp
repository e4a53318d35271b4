#include "platform/linux/icons/ByteReader.h"
#include "platform/linux/icons/IconResources.h"

#include <QHash>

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
    QList<IconGroup> groups();

private:
    QByteArrayView dataAt(quint64 rva, quint64 size);
    QList<DirectoryEntry> directory(quint32 offset);
    QList<Leaf> languages(const DirectoryEntry& name);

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

QList<DirectoryEntry> PeFile::directory(quint32 offset)
{
    QList<DirectoryEntry> entries;
    // IMAGE_RESOURCE_DIRECTORY: 12 bytes of dates and versions, then the named and ID counts.
    if (!m_resources.contains(offset, 16))
        return entries;
    const int named = m_resources.u16(quint64(offset) + 12);
    const int ids = m_resources.u16(quint64(offset) + 14);
    const int count = qMin(named + ids, kMaxDirectoryEntries);
    for (int i = 0; i < count && m_budget > 0; ++i, --m_budget) {
        const quint64 entry = quint64(offset) + 16 + quint64(i) * 8;
        if (!m_resources.contains(entry, 8))
            break;
        const quint32 name = m_resources.u32(entry);
        const quint32 target = m_resources.u32(entry + 4);
        entries.append(
            {name & 0x7fffffffu, (name >> 31) != 0, target & 0x7fffffffu, (target >> 31) != 0});
    }
    return entries;
}

QList<Leaf> PeFile::languages(const DirectoryEntry& name)
{
    QList<Leaf> leaves;
    if (!name.isDirectory)
        return leaves;
    for (const DirectoryEntry& language : directory(name.offset)) {
        if (language.isDirectory) // a tree deeper than three levels is not a resource tree
            continue;
        // IMAGE_RESOURCE_DATA_ENTRY: RVA, size, code page, reserved.
        if (!m_resources.contains(language.offset, 16))
            continue;
        const quint64 rva = m_resources.u32(language.offset);
        const quint64 size = m_resources.u32(quint64(language.offset) + 4);
        const QByteArrayView data = dataAt(rva, size);
        if (!data.isEmpty())
            leaves.append({language.id, data});
    }
    return leaves;
}

QList<IconGroup> PeFile::groups()
{
    const DirectoryEntry* groupType = nullptr;
    const DirectoryEntry* iconType = nullptr;
    const QList<DirectoryEntry> types = directory(0);
    for (const DirectoryEntry& type : types) {
        if (type.named || !type.isDirectory)
            continue;
        if (type.id == kTypeGroupIcon && !groupType)
            groupType = &type;
        else if (type.id == kTypeIcon && !iconType)
            iconType = &type;
    }
    if (!groupType)
        return {};

    QHash<quint16, QList<Leaf>> icons;
    if (iconType) {
        for (const DirectoryEntry& name : directory(iconType->offset)) {
            if (!name.named && name.id <= 0xffff && !icons.contains(quint16(name.id)))
                icons.insert(quint16(name.id), languages(name));
        }
    }

    QList<IconGroup> result;
    for (const DirectoryEntry& name : directory(groupType->offset)) {
        const QList<Leaf> leaves = languages(name);
        if (leaves.isEmpty()) {
            result.append(IconGroup{});
            continue;
        }
        const Leaf& group = leaves.first();
        // A group names its images by ID; take the one in the group's language if there is one.
        result.append(groupFromDirectory(group.data, [&](quint16 id) {
            const QList<Leaf> candidates = icons.value(id);
            for (const Leaf& icon : candidates) {
                if (icon.language == group.language)
                    return icon.data;
            }
            return candidates.isEmpty() ? QByteArrayView() : candidates.first().data;
        }));
    }
    return result;
}

} // namespace

QList<IconGroup> peIconGroups(QByteArrayView file)
{
    PeFile pe(file);
    if (!pe.readHeaders())
        return {};
    return pe.groups();
}

} // namespace kestrel::icons
