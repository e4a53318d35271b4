// A settings file of any bytes: a key is read, written and read back. The written value reads
// back as written, and apart from the key's own line (or the lines added for it) every line
// of the file stays byte for byte, line end included. A ^Z that ends the file stays at its end.
#include "foundation/IniFile.h"
#include "platform/RawBytes.h"

#include <QList>
#include <cstdlib>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

// Where the ^Z starts that only blanks and line ends follow; the size when there is none.
qsizetype endOfFileMark(const QByteArray& content)
{
    const qsizetype start = content.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    qsizetype mark = content.size();
    for (qsizetype i = content.size() - 1; i >= start; --i) {
        const char c = content[i];
        if (c == '\x1A')
            mark = i;
        else if (!isBlank(c) && c != '\r' && c != '\n')
            break;
    }
    return mark;
}

struct Line
{
    QByteArray text;
    QByteArray end;
    bool operator==(const Line&) const = default;
};

// The lines of a file by the settings file's rules: LF, CR LF and a lone CR end a line; a
// byte-order mark at the start belongs to no line.
QList<Line> linesOf(const QByteArray& content)
{
    QList<Line> lines;
    qsizetype pos = content.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (pos < content.size()) {
        qsizetype end = pos;
        while (end < content.size() && content[end] != '\n' && content[end] != '\r')
            ++end;
        Line line{content.mid(pos, end - pos), {}};
        if (end < content.size())
            line.end =
                content.mid(end, content[end] == '\r' && content.mid(end + 1, 1) == "\n" ? 2 : 1);
        pos = end + line.end.size();
        lines.push_back(line);
    }
    return lines;
}

QByteArray trimmed(QByteArray s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    using namespace kestrel;
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    // Any bytes come back from their text as they were.
    check(encodeRawBytes(decodeRawBytes(content)) == content);

    // The value is taken from the file's last bytes, so that it holds what the file holds
    // (bytes that are not UTF-8 included), without line ends, NUL and blanks around it.
    QByteArray valueBytes = content.right(12);
    valueBytes.replace('\r', "").replace('\n', "").replace('\0', "");
    valueBytes = trimmed(valueBytes);
    const QString value = decodeRawBytes(valueBytes);
    check(ini::canHold(value));

    const QString section = QStringLiteral("Startup");
    const QString key = QStringLiteral("Time_Display");
    // A value read holds no NUL and no blank at either end.
    if (const auto read = ini::readValue(content, section, QStringLiteral("Exit_Option"))) {
        const QByteArray bytes = encodeRawBytes(*read);
        check(!bytes.contains('\0') && bytes == trimmed(bytes));
    }
    const QByteArray written = ini::writeValue(content, section, key, value);
    const auto back = ini::readValue(written, section, key);
    check(back && *back == value);
    check(written.startsWith(kByteOrderMark) == content.startsWith(kByteOrderMark));

    // The closing ^Z and what follows it stay as they were at the end; the rest of the file is
    // what is compared line by line.
    const QByteArray closing = content.mid(endOfFileMark(content));
    check(written.endsWith(closing));
    const QByteArray body = content.chopped(closing.size());
    const QByteArray writtenBody = written.chopped(closing.size());

    // The lines before and after the change match; what lies between is the change.
    const QList<Line> before = linesOf(body);
    const QList<Line> after = linesOf(writtenBody);
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QList<Line> removed = before.mid(head, before.size() - head - tail);
    QList<Line> added = after.mid(head, after.size() - head - tail);
    const QByteArray entry = "Time_Display=" + valueBytes;
    if (removed.isEmpty() && added.isEmpty()) {
        check(written == content); // the key's line held that very text already
        return 0;
    }
    QByteArray style = "\n";
    for (const Line& l : linesOf(content))
        if (!l.end.isEmpty()) {
            style = l.end;
            break;
        }

    // A replaced value: one line, its key as stored, its line end as it was.
    if (removed.size() == 1 && added.size() == 1 &&
        !removed[0].end.isEmpty() == !added[0].end.isEmpty() && removed[0].text.contains('=')) {
        const QByteArray storedKey = trimmed(removed[0].text.left(removed[0].text.indexOf('=')));
        if (added[0].text == storedKey + "=" + valueBytes && added[0].end == removed[0].end &&
            decodeRawBytes(storedKey).compare(key, Qt::CaseInsensitive) == 0)
            return 0;
    }
    // Added lines: the last line first gets a line end if it had none, then the entry, after
    // "[Startup]" (and a blank line) when the section is new; all end in the file's style.
    check(removed.size() <= 1);
    if (removed.size() == 1) {
        check(removed[0].end.isEmpty() && !added.isEmpty() && added[0].text == removed[0].text &&
              added[0].end == style);
        added.removeFirst();
    }
    const QList<QList<QByteArray>> shapes{{entry}, {"[Startup]", entry}, {"", "[Startup]", entry}};
    QList<QByteArray> texts;
    for (qsizetype i = 0; i < added.size(); ++i) {
        texts.push_back(added[i].text);
        if (added[i].end == style)
            continue;
        // CR LF instead, only where the file's end would have run into its neighbour's: an
        // LF at the start of an empty line after a lone CR, or a lone CR before an LF.
        check(added[i].end == "\r\n");
        const bool lfAfterCr = style == "\n" && i == 0 && added[i].text.isEmpty() && head > 0 &&
                               after[head - 1].end == "\r";
        const bool crBeforeLf = style == "\r" && i == added.size() - 1 && tail > 0 &&
                                after[after.size() - tail].text.isEmpty() &&
                                after[after.size() - tail].end.startsWith('\n');
        check(lfAfterCr || crBeforeLf);
    }
    check(shapes.contains(texts));
    return 0;
}
