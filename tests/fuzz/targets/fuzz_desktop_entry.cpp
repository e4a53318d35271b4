// A desktop entry of any bytes: the keys read from it, written out again by the desktop-entry
// rules, read back the same; the words of its Exec value, quoted again by those rules, split
// back the same; and the program an Exec value starts is one of its words.
#include "platform/linux/icons/DesktopIcons.h"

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
    return 0;
}
