#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace kestrel::icons {

// Little-endian reads that never leave the view. Offsets are 64-bit so that any 32-bit offset
// plus any 32-bit size is computed without overflow. A read out of range gives 0 and clears ok().
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    quint64 size() const { return quint64(m_data.size()); }
    bool ok() const { return m_ok; }

    bool contains(quint64 offset, quint64 length) const
    {
        return offset <= size() && length <= size() - offset;
    }

    quint8 u8(quint64 offset) { return quint8(fetch(offset, 1)); }
    quint16 u16(quint64 offset) { return quint16(fetch(offset, 2)); }
    quint32 u32(quint64 offset) { return quint32(fetch(offset, 4)); }
    qint32 i32(quint64 offset) { return qint32(u32(offset)); }

    quint32 u32BigEndian(quint64 offset)
    {
        if (!contains(offset, 4)) {
            m_ok = false;
            return 0;
        }
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | quint8(m_data[qsizetype(offset) + i]);
        return value;
    }

    // The bytes [offset, offset + length), or an empty view (and !ok()) when they are not all
    // there.
    QByteArrayView slice(quint64 offset, quint64 length)
    {
        if (!contains(offset, length)) {
            m_ok = false;
            return {};
        }
        return m_data.sliced(qsizetype(offset), qsizetype(length));
    }

    // Like slice(), but cut at the end of the data instead of failing.
    QByteArrayView sliceClamped(quint64 offset, quint64 length) const
    {
        if (offset >= size())
            return {};
        return m_data.sliced(qsizetype(offset), qsizetype(qMin(length, size() - offset)));
    }

    bool startsWithAt(quint64 offset, QByteArrayView magic) const
    {
        return contains(offset, quint64(magic.size())) &&
               m_data.sliced(qsizetype(offset), magic.size()) == magic;
    }

private:
    quint32 fetch(quint64 offset, int length)
    {
        if (!contains(offset, quint64(length))) {
            m_ok = false;
            return 0;
        }
        quint32 value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = (value << 8) | quint8(m_data[qsizetype(offset) + i]);
        return value;
    }

    QByteArrayView m_data;
    bool m_ok = true;
};

} // namespace kestrel::icons
