// A desktop entry of any bytes: the keys read from it, written out again by the desktop-entry
// rules, read back the same; the words of its Exec value, quoted again by those rules, split
// back the same; the program an Exec value starts is one of its words; filling in the field
// codes keeps every character whole; and the entry dropped on a program button is stored as
// bytes that read back as the program, the title and the very arguments it starts.
#include "platform/RawBytes.h"
#include "platform/linux/icons/DesktopIcons.h"
#include "programs/DroppedProgram.h"

#include <QProcess>
#include <cstdio>
#include <cstdlib>

using namespace kestrel::icons;

namespace {

void check(bool ok, const char* broken)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", broken);
        std::abort();
    }
}

// A value as a desktop entry stores it: \s \n \t \r \\ for what reading would change.
QString escaped(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case ' ':
            out += QLatin1String("\\s");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A word of an Exec value in double quotes, with \" \` \$ \\ inside.
QString quoted(const QString& word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        if (QStringView(u"\"`$\\").contains(c))
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// Whether every surrogate of the text has its other half: the text is whole characters.
bool wholeCharacters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

QString installed(const QString& name)
{
    return QStringLiteral("/usr/bin/") + name;
}

// The field codes filled in, and the entry a drop of it stores.
void checkDroppedEntry(QByteArrayView text, const DesktopEntry& entry)
{
    const QString entryPath = QStringLiteral("/home/u/\U0001D11E tool.desktop");
    const QStringList files{QStringLiteral("/tmp/a b"), QStringLiteral("/tmp/\U0001D11E")};
    for (const QString& argument : execArguments(entry, entryPath, files))
        check(wholeCharacters(argument), "filling in a field code split a character");

    const kestrel::DesktopEntryProgram dropped =
        kestrel::desktopEntryFields(text, entryPath, installed);
    if (!dropped.refusal.isEmpty())
        return;
    const kestrel::FormattedEntry formatted = kestrel::formatProgramEntry(dropped.fields);
    if (formatted.refusal != kestrel::EntryRefusal::None)
        return;
    const QByteArray stored = kestrel::encodeRawBytes(formatted.value);
    check(kestrel::decodeRawBytes(stored) == formatted.value,
          "the stored entry holds what its bytes cannot say");
    const kestrel::ProgramEntry read = kestrel::parseProgramEntry(kestrel::decodeRawBytes(stored));
    check(read.programPath == dropped.fields.programPath,
          "the stored entry starts another program");
    check(read.title == dropped.fields.title, "the stored entry has another title");
    // The program button splits its parameters as a launch does.
    QStringList arguments = execArguments(entry, entryPath).mid(1);
    arguments.removeAll(QString());
    check(QProcess::splitCommand(read.parameters) == arguments,
          "the stored entry starts other arguments");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const DesktopEntry entry = parseDesktopEntry(text);

    const QString written =
        QStringLiteral("[Desktop Entry]\nType=") + escaped(entry.type) + QStringLiteral("\nExec=") +
        escaped(entry.exec) + QStringLiteral("\nIcon=") + escaped(entry.icon) +
        QStringLiteral("\nHidden=") +
        (entry.hidden ? QStringLiteral("true") : QStringLiteral("false")) + u'\n';
    const DesktopEntry again = parseDesktopEntry(written.toUtf8());
    check(again.type == entry.type && again.exec == entry.exec && again.icon == entry.icon &&
              again.hidden == entry.hidden,
          "an entry written out reads back differently");

    const QStringList words = splitExec(entry.exec);
    QStringList requoted;
    for (const QString& word : words)
        requoted.append(quoted(word));
    check(splitExec(requoted.join(u' ')) == words, "quoted Exec words split differently");

    const QString program = execProgram(entry.exec);
    check(program.isEmpty() || words.contains(program), "the program is not one of the Exec words");

    checkDroppedEntry(text, entry);
    return 0;
}
