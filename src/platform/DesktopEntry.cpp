/*
 * Turns the text of a desktop entry into a DesktopEntry, and its Exec value into a program name or
 * an argument list. Escapes come off in two stages: parseDesktopEntry undoes those of string
 * values, and splitExec later undoes the quoting of the Exec words, so the order of the two
 * matters. Field codes are filled in after the split, so a name or path with blanks stays one
 * argument. The functions keep no state between calls.
 */
#include "platform/DesktopEntry.h"

#include <QFileInfo>
#include <QSet>
#include <utility>

namespace kestrel {

namespace {

// One pass from left to right, so a backslash that came out of an escape is not read again: \\s
// becomes \s, not a backslash and a blank.
QString unescapeString(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and stays.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        case '\\':
            result += u'\\';
            break;
        default: // keep escapes meant for the Exec quoting rules
            result += c;
            result += next;
            break;
        }
    }
    return result;
}

bool isEnvAssignment(const QString& word)
{
    const qsizetype equals = word.indexOf(u'=');
    // A word with an empty name (=x) or an option with a value (--a=b) does not count.
    return equals > 0 && !word.startsWith(u'-');
}

// A list value ("A;B;"): split at ";" that is not escaped, each item unescaped, empty ones left
// out.
QStringList splitList(QStringView value)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // This escape must be resolved here, because unescapeString does not know it and would
        // keep the backslash. A\;B;C; gives the items "A;B" and "C".
        if (value[i] == u'\\' && i + 1 < value.size() && value[i + 1] == u';') {
            item += u';';
            ++i;
        } else if (value[i] == u';') {
            items.append(unescapeString(std::exchange(item, QString())));
        } else {
            item += value[i];
        }
    }
    // What follows the last ";" is an item too; after a closing ";" it is empty and goes with the
    // other empty ones.
    items.append(unescapeString(item));
    items.removeAll(QString());
    return items;
}

// One word of an Exec line with its field codes filled in; a word that was only a code for
// files may become several words or none.
QStringList fillFieldCodes(const QString& word, const DesktopEntry& entry, const QString& entryPath,
                           const QStringList& files)
{
    // Codes that are the whole word come first, since only they can yield no word or several.
    // Inside a longer word %F, %U and %i are dropped by the loop below.
    if (word == u"%F" || word == u"%U")
        return files;
    if (word == u"%f" || word == u"%u")
        return files.isEmpty() ? QStringList() : QStringList{files.first()};
    if (word == u"%i")
        return entry.icon.isEmpty() ? QStringList()
                                    : QStringList{QStringLiteral("--icon"), entry.icon};
    QString out;
    bool onlyCodes = true;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // A "%" at the end of the word starts no code and is kept.
        if (word[i] != u'%' || i + 1 == word.size()) {
            out += word[i];
            onlyCodes = false;
            continue;
        }
        const QChar code = word[++i];
        if (code == u'%') {
            out += u'%';
            onlyCodes = false;
        } else if (code == u'c') {
            out += entry.name;
            onlyCodes = false;
        } else if (code == u'k') {
            out += entryPath;
            onlyCodes = false;
        } else if (code == u'f' || code == u'u') {
            // A file code inside a word: the word takes the first file, or goes.
            if (files.isEmpty())
                continue;
            out += files.first();
            onlyCodes = false;
        } else if (code.isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            ++i; // a code is a character, and this one is two halves
        }
        // Deprecated and unknown codes are dropped.
    }
    // The flag separates a word that came to nothing from one that was filled with an empty value:
    // "%d" vanishes, but "%c" with an empty Name stays as an empty argument.
    if (onlyCodes && out.isEmpty())
        return {};
    return {out};
}

} // namespace

DesktopEntry parseDesktopEntry(QByteArrayView text)
{
    DesktopEntry entry;
    bool inMainGroup = false;
    // The set holds views into content, so content must outlive it and stay unchanged. It is not
    // reset at a group header: a repeated main group can only add keys not seen before.
    QSet<QStringView> seen;
    const QString content = QString::fromUtf8(text);
    for (QStringView line : QStringView(content).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals <= 0)
            continue;
        const QStringView key = line.first(equals).trimmed();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QStringView raw = line.sliced(equals + 1).trimmed();
        // Categories are split from raw instead, as splitList unescapes each item itself and would
        // otherwise undo the escapes twice.
        const QString value = unescapeString(raw);
        if (key == u"Type")
            entry.type = value;
        else if (key == u"Name")
            entry.name = value;
        else if (key == u"Exec")
            entry.exec = value;
        else if (key == u"TryExec")
            entry.tryExec = value;
        else if (key == u"Icon")
            entry.icon = value;
        else if (key == u"Path")
            entry.path = value;
        else if (key == u"Categories")
            entry.categories = splitList(raw);
        else if (key == u"Terminal")
            entry.terminal = value == u"true";
        else if (key == u"Hidden")
            entry.hidden = value == u"true";
        else if (key == u"NoDisplay")
            entry.noDisplay = value == u"true";
    }
    return entry;
}

QStringList splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote; // '"', '\'' or none
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quote == u'"') {
            // Within double quotes a backslash escapes only these four characters; before any
            // other it is kept, so "a\b" keeps its backslash.
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1]))
                word += exec[++i];
            else if (c == u'"')
                quote = QChar();
            else
                word += c;
        } else if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            else
                word += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else {
            // Set at an opening quote too, so that "" gives an empty word and not none.
            inWord = true;
            if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'\\' && i + 1 < exec.size())
                word += exec[++i];
            else
                word += c;
        }
    }
    // An unclosed quote is no error: the text up to the end, blanks included, belongs to the last
    // word.
    if (inWord)
        words.append(word);
    return words;
}

QString execProgram(const QString& exec)
{
    const QStringList words = splitExec(exec);
    qsizetype first = 0;
    // Comparing the file name lets /usr/bin/env count like env. For "env A=1 foo" first moves from
    // 1 to 2 and foo is the program.
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == u"env") {
        first = 1;
        while (first < words.size() && isEnvAssignment(words[first]))
            ++first;
    }
    // Empty for an Exec value without words, and for env followed by nothing but assignments.
    return first < words.size() ? words[first] : QString();
}

QStringList execArguments(const DesktopEntry& entry, const QString& entryPath,
                          const QStringList& files)
{
    QStringList arguments;
    for (const QString& word : splitExec(entry.exec))
        arguments += fillFieldCodes(word, entry, entryPath, files);
    // An empty first word, as from a leading %c without a Name, leaves no program to start.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return {};
    return arguments;
}

} // namespace kestrel
