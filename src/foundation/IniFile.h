#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrel::ini {

// The reading and writing rules of the settings file, on its bytes.
//
// A section starts at a line whose first non-blank character is "["; its name runs to the
// first "]". Entries are "key=value" lines. Section and key names match without regard to
// letter case, blanks around names and values are dropped, the first matching section and
// in it the first matching key count. Lines without "=", lines before the first section and
// anything else the rules do not read are kept as they are.

// The value of the key, or nothing when the section or the key does not exist.
std::optional<QString> readValue(const QByteArray& content, const QString& section,
                                 const QString& key);

// The content with the key set to value: an existing key gets the new value in its line,
// a new key goes after the last entry of its section, a new section goes at the end.
// Every other line stays byte for byte.
QByteArray writeValue(const QByteArray& content, const QString& section, const QString& key,
                      const QString& value);

} // namespace kestrel::ini
