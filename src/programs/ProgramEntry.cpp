/*
 * Converts program buttons between their one-line form in the settings, command|icon|title|, and
 * separate fields. Reading is lenient and takes whatever parts are present, while writing refuses
 * fields that would be split differently when read back or make the line too long. Both sides
 * share the quoting rule for paths with blanks, so a change to one needs the matching change in
 * the other. The helpers for titles and parameters prepare text before it is formatted.
 */
#include "programs/ProgramEntry.h"

#include "platform/RawBytes.h"

#include <QStringList>
#include <algorithm>

namespace kestrel {

// Empty or non-numeric text gives no value, which keeps it distinct from a stored 0.
std::optional<int> ProgramEntry::iconNumber() const
{
    bool ok = false;
    const int n = iconField.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

ProgramEntry parseProgramEntry(const QString& value)
{
    QString s = value;
    // A missing last "|" is supplied, so "prog|1|Edit" splits into four parts, the last empty, and
    // its title counts. value() gives an empty string for parts that are absent.
    if (!s.endsWith(QLatin1Char('|')))
        s += QLatin1Char('|');
    const QStringList fields = s.split(QLatin1Char('|'));
    ProgramEntry e;
    e.command = fields.value(0);
    e.iconField = fields.value(1);
    // "a|b|" splits into three fields; a title field exists when a third "|" does.
    e.hasTitle = fields.size() >= 4;
    e.title = e.hasTitle ? toUpperKeepingBytes(fields.value(2)) : QString();

    if (e.command.startsWith(QLatin1Char('"'))) {
        const qsizetype close = e.command.indexOf(QLatin1Char('"'), 1);
        // Without a closing quote the whole rest of the command is the path and there are no
        // parameters.
        if (close < 0) {
            e.programPath = e.command.mid(1);
        } else {
            e.programPath = e.command.mid(1, close - 1);
            QString rest = e.command.mid(close + 1);
            // Taken before the separating blank is removed, so a lone blank after the quote counts
            // as having parameters, just as in the unquoted form below. For "/opt/my app/run" -x
            // the rest is " -x" and the parameters are "-x".
            e.hasParameters = !rest.isEmpty();
            if (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
            e.parameters = rest;
        }
        return e;
    }
    // An unquoted path ends at the first blank; later blanks belong to the parameters.
    const qsizetype blank = e.command.indexOf(QLatin1Char(' '));
    e.programPath = blank < 0 ? e.command : e.command.left(blank);
    e.parameters = blank < 0 ? QString() : e.command.mid(blank + 1);
    e.hasParameters = blank >= 0;
    return e;
}

namespace {

// "|" always ends a field, and the settings file keeps a value on one line.
bool breaksEntry(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
            c == QChar(0))
            return true;
    }
    return false;
}

bool needsQuotes(const QString& path)
{
    // Unquoted, a path with a blank would be cut there, and one starting with a quote would be
    // read as a quoted path.
    return path.contains(QLatin1Char(' ')) || path.startsWith(QLatin1Char('"'));
}

// Characters as the settings file counts them: one outside the basic plane is one, not two.
qsizetype characterCount(const QString& text)
{
    // Starts from the UTF-16 length and takes one off for each surrogate pair: a letter and an
    // emoji have size 3 and count as 2. The extra step skips the pair's second half.
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

QString quotedProgramPath(const QString& path)
{
    return needsQuotes(path) ? QLatin1Char('"') + path + QLatin1Char('"') : path;
}

// Path "/opt/my app/run", parameters "-x", icon 1 and title "RUN" give "/opt/my app/run" -x|1|RUN|
// with the path in quotes. The first bad field, in the order path, parameters, title, decides the
// refusal.
FormattedEntry formatProgramEntry(const ProgramEntryFields& fields)
{
    // A quoted path ends at its next quote.
    if (breaksEntry(fields.programPath) ||
        (needsQuotes(fields.programPath) && fields.programPath.contains(QLatin1Char('"'))))
        return {QString(), EntryRefusal::Path};
    if (fields.parameters && breaksEntry(*fields.parameters))
        return {QString(), EntryRefusal::Parameters};
    if (breaksEntry(fields.title))
        return {QString(), EntryRefusal::Title};
    QString command = quotedProgramPath(fields.programPath);
    if (fields.parameters)
        command += QLatin1Char(' ') + *fields.parameters;
    // The closing "|" makes parseProgramEntry() see a title even when it is empty: "prog|1||"
    // splits into four parts.
    const QString value = command + QLatin1Char('|') + QString::number(fields.iconNumber) +
                          QLatin1Char('|') + fields.title + QLatin1Char('|');
    // The limit applies to the whole line, with quotes and separators, so it can be checked only
    // once the line is built.
    if (characterCount(value) > kMaxEntryLength)
        return {QString(), EntryRefusal::TooLong};
    return {value, EntryRefusal::None};
}

QString entryRefusalText(EntryRefusal refusal)
{
    const QString why = QStringLiteral(
        "\n\nThe settings file keeps a program button on one line, with \"|\" between its "
        "parts.");
    switch (refusal) {
    case EntryRefusal::None:
        break;
    case EntryRefusal::Path:
        return QStringLiteral("The program's path holds \"|\", a line break, or both a blank "
                              "and a double quote, so the program button cannot keep it.") +
               why;
    case EntryRefusal::Parameters:
        return QStringLiteral("The parameters cannot hold \"|\" or a line break.") + why;
    case EntryRefusal::Title:
        return QStringLiteral("The title cannot hold \"|\" or a line break.") + why;
    // This text goes without the explanation of separators, since length is the cause here.
    case EntryRefusal::TooLong:
        return QStringLiteral("The program button would need more than %1 characters, which the "
                              "settings file cannot keep whole. Shorten the parameters.")
            .arg(kMaxEntryLength);
    }
    return QString();
}

// Empty arguments are dropped. One with white space or a quote is wrapped in quotes and each inner
// quote is tripled, the form QProcess::splitCommand() reads as a literal quote: say "hi" becomes
// "say """hi"""". A "|" passes through here and is refused later by formatProgramEntry().
QString joinParameters(const QStringList& arguments)
{
    QStringList words;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        const bool plain = std::none_of(argument.begin(), argument.end(), [](QChar c) {
            return c.isSpace() || c == QLatin1Char('"');
        });
        if (plain) {
            words << argument;
            continue;
        }
        QString quoted = argument;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
        words << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return words.join(QLatin1Char(' '));
}

QString programTitle(const QString& text)
{
    // Capitals are made before the cut, so the limit holds for the final text even if that step
    // changes its length.
    QString title = withoutTrailingBlanks(toUpperKeepingBytes(text));
    // A character made of two halves is not cut in two.
    if (title.size() > kMaxTitleLength)
        title.truncate(title.at(kMaxTitleLength - 1).isHighSurrogate() ? kMaxTitleLength - 1
                                                                       : kMaxTitleLength);
    // The cut can fall right after a blank inside the text, leaving a new one at the end.
    return withoutTrailingBlanks(title);
}

QString programKey(int slot)
{
    // Slot 3 is stored under "Icon_3"; the range of slot is the caller's to check.
    return QStringLiteral("Icon_%1").arg(slot);
}

} // namespace kestrel
