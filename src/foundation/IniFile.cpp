#include "foundation/IniFile.h"

#include <vector>

namespace kestrel::ini {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(QByteArray s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// One line of the file: its text without the line end, and the line end itself.
struct Line
{
    QByteArray text;
    QByteArray end;
};

std::vector<Line> splitLines(const QByteArray& content)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < content.size()) {
        qsizetype nl = content.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.text = content.mid(pos);
            pos = content.size();
        } else {
            line.text = content.mid(pos, nl - pos);
            line.end = "\n";
            pos = nl + 1;
        }
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.end.prepend('\r');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<QByteArray> sectionName(const QByteArray& text)
{
    const QByteArray t = trimBlanks(text);
    if (!t.startsWith('['))
        return std::nullopt;
    qsizetype close = t.indexOf(']');
    return trimBlanks(t.mid(1, close < 0 ? -1 : close - 1));
}

bool sameName(const QByteArray& stored, const QString& wanted)
{
    return QString::fromUtf8(stored).compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// The key of an entry line, or nothing when the line holds no "=".
std::optional<QByteArray> entryKey(const QByteArray& text)
{
    qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return trimBlanks(text.left(eq));
}

// Index of the first line of the first section of that name, and the end of its body.
struct SectionSpan
{
    std::size_t header;
    std::size_t end;
};

std::optional<SectionSpan> findSection(const std::vector<Line>& lines, const QString& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i].text);
        if (!name || !sameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end].text))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, const SectionSpan& span,
                                   const QString& key)
{
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        auto k = entryKey(lines[i].text);
        if (k && sameName(*k, key))
            return i;
    }
    return std::nullopt;
}

QByteArray join(const std::vector<Line>& lines)
{
    QByteArray out;
    for (const Line& l : lines)
        out += l.text + l.end;
    return out;
}

} // namespace

std::optional<QString> readValue(const QByteArray& content, const QString& section,
                                 const QString& key)
{
    const std::vector<Line> lines = splitLines(content);
    auto span = findSection(lines, section);
    if (!span)
        return std::nullopt;
    auto at = findKey(lines, *span, key);
    if (!at)
        return std::nullopt;
    const QByteArray& text = lines[*at].text;
    return QString::fromUtf8(trimBlanks(text.mid(text.indexOf('=') + 1)));
}

QByteArray writeValue(const QByteArray& content, const QString& section, const QString& key,
                      const QString& value)
{
    std::vector<Line> lines = splitLines(content);
    const QByteArray encodedValue = value.toUtf8();
    auto span = findSection(lines, section);
    if (!span) {
        if (!lines.empty()) {
            if (lines.back().end.isEmpty())
                lines.back().end = "\n";
            if (!trimBlanks(lines.back().text).isEmpty())
                lines.push_back({QByteArray(), "\n"});
        }
        lines.push_back({'[' + section.toUtf8() + ']', "\n"});
        lines.push_back({key.toUtf8() + '=' + encodedValue, "\n"});
        return join(lines);
    }
    if (auto at = findKey(lines, *span, key)) {
        Line& line = lines[*at];
        line.text = *entryKey(line.text) + '=' + encodedValue;
        return join(lines);
    }
    // After the last non-blank line of the section, so blank lines before the next one stay.
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i)
        if (!trimBlanks(lines[i].text).isEmpty())
            last = i;
    if (lines[last].end.isEmpty())
        lines[last].end = "\n";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1),
                 Line{key.toUtf8() + '=' + encodedValue, "\n"});
    return join(lines);
}

} // namespace kestrel::ini
