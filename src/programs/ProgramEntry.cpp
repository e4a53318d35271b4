#include "programs/ProgramEntry.h"

#include "platform/RawBytes.h"

#include <QStringList>

namespace kestrel {

std::optional<int> ProgramEntry::iconNumber() const
{
    bool ok = false;
    const int n = iconField.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

ProgramEntry parseProgramEntry(const QString& value)
{
    QString s = value;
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
        if (close < 0) {
            e.programPath = e.command.mid(1);
        } else {
            e.programPath = e.command.mid(1, close - 1);
            QString rest = e.command.mid(close + 1);
            if (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
            e.parameters = rest;
        }
        return e;
    }
    const qsizetype blank = e.command.indexOf(QLatin1Char(' '));
    e.programPath = blank < 0 ? e.command : e.command.left(blank);
    e.parameters = blank < 0 ? QString() : e.command.mid(blank + 1);
    return e;
}

QString programKey(int slot) { return QStringLiteral("Icon_%1").arg(slot); }

} // namespace kestrel
