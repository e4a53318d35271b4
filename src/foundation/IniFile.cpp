#include "foundation/IniFile.h"

#include "platform/RawBytes.h"

#include <algorithm>

namespace kestrel::ini {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

const char kEndOfFileMark = '\x1A';

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == kEndOfFileMark;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

QByteArrayView trimBlanks(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool isAscii(QByteArrayView s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::optional<QByteArrayView> sectionName(QByteArrayView text)
{
    const QByteArrayView t = trimBlanks(text);
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return trimBlanks(close < 0 ? t.sliced(1) : t.sliced(1, close - 1));
}

// A section or key name as the caller gives it, ready to be compared with many stored names.
struct Name
{
    explicit Name(const QString& name) : text(name.trimmed()), bytes(encodeRawBytes(text)) {}
    QString text;
    QByteArray bytes;
};

bool sameName(QByteArrayView stored, const Name& wanted)
{
    // Most names are ASCII on both sides: compare their bytes without decoding them.
    if (isAscii(stored) && isAscii(wanted.bytes))
        return stored.compare(wanted.bytes, Qt::CaseInsensitive) == 0;
    return decodeRawBytes(stored).compare(wanted.text, Qt::CaseInsensitive) == 0;
}

// The key of an entry line, or nothing when the line holds no "=".
std::optional<QByteArrayView> entryKey(QByteArrayView text)
{
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return trimBlanks(text.first(eq));
}

} // namespace

Document::Document(QByteArray content) : m_content(std::move(content))
{
    const qsizetype n = m_content.size();
    const char* s = m_content.constData();
    const qsizetype start = m_content.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    m_markAt = n;
    for (qsizetype i = n; i > start && (isBlank(s[i - 1]) || isLineEnd(s[i - 1])); --i)
        if (s[i - 1] == kEndOfFileMark)
            m_markAt = i - 1;
    qsizetype pos = start;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && s[end] != '\n' && s[end] != '\r')
            ++end;
        qsizetype endLength = 0;
        if (end < n)
            endLength = (s[end] == '\r' && end + 1 < n && s[end + 1] == '\n') ? 2 : 1;
        m_lines.push_back({pos, end - pos, endLength});
        pos = end + endLength;
    }
}

QByteArrayView Document::text(const Line& line) const
{
    return QByteArrayView(m_content).sliced(line.begin, line.textLength);
}

std::optional<Document::Span> Document::findSection(const QString& section) const
{
    const Name wanted(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(text(m_lines[i]));
        if (!name || !sameName(*name, wanted))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && !sectionName(text(m_lines[end])))
            ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> Document::findKey(const Span& span, const QString& key) const
{
    const Name wanted(key);
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        const auto k = entryKey(text(m_lines[i]));
        if (k && sameName(*k, wanted))
            return i;
    }
    return std::nullopt;
}

bool Document::startsLine(qsizetype pos) const
{
    return pos == 0 || (pos == kByteOrderMark.size() && m_content.startsWith(kByteOrderMark)) ||
           isLineEnd(m_content.at(pos - 1));
}

QByteArray Document::lineEnd() const
{
    for (const Line& line : m_lines)
        if (line.endLength > 0)
            return m_content.sliced(line.begin + line.textLength, line.endLength);
    return QByteArrayLiteral("\n");
}

std::optional<QString> Document::value(const QString& section, const QString& key) const
{
    const auto span = findSection(section);
    if (!span)
        return std::nullopt;
    const auto at = findKey(*span, key);
    if (!at)
        return std::nullopt;
    QByteArrayView value = text(m_lines[*at]);
    value = value.sliced(value.indexOf('=') + 1);
    if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
        value.truncate(nul);
    return decodeRawBytes(trimBlanks(value));
}

QByteArray Document::withValue(const QString& section, const QString& key,
                               const QString& value) const
{
    const QByteArray end = lineEnd();
    const QByteArray entry = encodeRawBytes(key) + '=' + encodeRawBytes(value);
    // The new content is the old one with the bytes from..to replaced by insert.
    qsizetype from = m_content.size();
    qsizetype to = from;
    QByteArray insert;
    // New lines go after this line, but never after the closing ^Z; where they do not start a
    // line (the file's last line has no line end, or the mark stands in it) a line end comes
    // first.
    auto after = [&](const Line& line, const QByteArray& lines) {
        from = to = std::min(line.begin + line.textLength + line.endLength, m_markAt);
        insert = (startsLine(from) ? QByteArray() : end) + lines;
    };

    const auto span = findSection(section);
    if (!span) {
        // The last line before the closing mark, as far as it goes there.
        const auto last = std::find_if(m_lines.rbegin(), m_lines.rend(),
                                       [this](const Line& l) { return l.begin < m_markAt; });
        QByteArray lines;
        if (last != m_lines.rend() &&
            !trimBlanks(QByteArrayView(m_content).sliced(
                            last->begin, std::min(last->textLength, m_markAt - last->begin)))
                 .isEmpty())
            lines += end;
        lines += '[' + encodeRawBytes(section) + ']' + end + entry + end;
        if (last == m_lines.rend()) {
            from = to = m_markAt;
            insert = lines;
        } else {
            after(*last, lines);
        }
    } else if (const auto at = findKey(*span, key)) {
        const Line& line = m_lines[*at];
        const auto stored = entryKey(text(line));
        from = line.begin;
        to = std::min(line.begin + line.textLength, m_markAt);
        insert = stored->toByteArray() + '=' + encodeRawBytes(value);
    } else {
        // After the last non-blank line of the section, so blank lines before the next one
        // stay where they are.
        std::size_t last = span->header;
        for (std::size_t i = span->header + 1; i < span->end; ++i)
            if (!trimBlanks(text(m_lines[i])).isEmpty())
                last = i;
        after(m_lines[last], entry + end);
    }
    // A lone CR ends a line, but CR then LF is one line end: where a new line end would run
    // together with a neighbouring one like that, CR LF keeps the two lines apart.
    if (insert.startsWith('\n') && from > 0 && m_content.at(from - 1) == '\r')
        insert.prepend('\r');
    if (insert.endsWith('\r') && to < m_content.size() && m_content.at(to) == '\n')
        insert.append('\n');
    QByteArray out;
    out.reserve(m_content.size() + insert.size());
    out += QByteArrayView(m_content).first(from);
    out += insert;
    out += QByteArrayView(m_content).sliced(to);
    return out;
}

bool canHold(const QString& value)
{
    for (QChar c : value)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    return true;
}

std::optional<QString> readValue(const QByteArray& content, const QString& section,
                                 const QString& key)
{
    return Document(content).value(section, key);
}

QByteArray writeValue(const QByteArray& content, const QString& section, const QString& key,
                      const QString& value)
{
    return Document(content).withValue(section, key, value);
}

} // namespace kestrel::ini
