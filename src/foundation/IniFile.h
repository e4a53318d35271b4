#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kestrel::ini {

// The reading and writing rules of the settings file, on its bytes.
//
// Lines end at LF, at CR LF and at a CR alone. A UTF-8 byte-order mark at the start is no
// part of the first line; it stays when the file is written. A section starts at a line whose
// first non-blank character is "["; its name runs to the first "]". Entries are "key=value"
// lines. Section and key names match without regard to letter case, blanks around names and
// values are dropped, the first matching section and in it the first matching key count.
// Blanks are the space, the tab, the vertical tab, the form feed and the DOS end-of-file mark
// ^Z (0x1A), as files saved by old editors hold them. A value ends at a NUL byte. Lines without
// "=", lines before the first section and anything else the rules do not read are kept as
// they are.
//
// Names and values are bytes: those that are not UTF-8 are kept as the bytes they are (see
// platform/RawBytes.h).
//
// A new line written into the file ends as the file's first line does, with LF in a file
// that has no line end yet; with CR LF where the file mixes lone CRs with LFs and that line
// end would otherwise run together with its neighbour into one. A file that ends in ^Z (only
// blanks and line ends after it) keeps it at its end: what is added goes before the mark,
// where tools that stop reading at ^Z still see it.

// A settings file split into its lines once, for reading many keys from it.
class Document
{
public:
    Document() = default;
    explicit Document(QByteArray content);

    const QByteArray& content() const { return m_content; }

    // The value of the key, or nothing when the section or the key does not exist.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // The content with the key set to value: an existing key gets the new value in its line,
    // a new key goes after the last entry of its section, a new section goes at the end (both
    // before a ^Z that ends the file).
    // Every other line stays byte for byte. The value must hold no line end (see canHold).
    QByteArray withValue(const QString& section, const QString& key, const QString& value) const;

private:
    struct Line
    {
        qsizetype begin;
        qsizetype textLength;
        qsizetype endLength;
    };
    struct Span
    {
        std::size_t header;
        std::size_t end;
    };

    QByteArrayView text(const Line& line) const;
    std::optional<Span> findSection(const QString& section) const;
    std::optional<std::size_t> findKey(const Span& span, const QString& key) const;
    QByteArray lineEnd() const;
    bool startsLine(qsizetype pos) const;

    QByteArray m_content;
    std::vector<Line> m_lines;
    // Where the file's closing ^Z starts; the content's size when it has none.
    qsizetype m_markAt = 0;
};

// Whether a value can be stored as it is: it holds no CR, LF or NUL, which would end its line
// or cut it short.
bool canHold(const QString& value);

std::optional<QString> readValue(const QByteArray& content, const QString& section,
                                 const QString& key);
QByteArray writeValue(const QByteArray& content, const QString& section, const QString& key,
                      const QString& value);

} // namespace kestrel::ini
