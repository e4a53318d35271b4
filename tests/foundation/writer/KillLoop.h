#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>

namespace kestrel::test {

// The writes of the settings kill loop: round n stores a value that names n under one of a few
// keys, some in the file from the start, some added by the loop. The values differ in length,
// so that the file grows and shrinks.
struct KillLoopKey
{
    const char* section;
    const char* key;
};
inline constexpr std::array<KillLoopKey, 6> kKillLoopKeys{{{"Startup", "Exit_Option"},
                                                           {"Startup", "AlarmTime"},
                                                           {"Program Icons", "Icon_1"},
                                                           {"Startup", "Time_Display"},
                                                           {"Program Icons", "Icon_7"},
                                                           {"Program Icons", "Icon_21"}}};

inline const KillLoopKey& killLoopKey(int round)
{
    return kKillLoopKeys[std::size_t(round) % kKillLoopKeys.size()];
}

inline QString killLoopValue(int round)
{
    return QStringLiteral("%1|%2|").arg(round).arg(QString(round * 37 % 200, QLatin1Char('x')));
}

// The round a value was written in, or -1 for a value the loop did not write.
inline int killLoopRound(const QString& value)
{
    bool ok = false;
    const int round = value.section(QLatin1Char('|'), 0, 0).toInt(&ok);
    return ok && value == killLoopValue(round) ? round : -1;
}

// The log record number n of the loop (counted from 1): a day of its own, so that a record
// written twice, lost or out of order shows.
inline QByteArray killLoopRecord(qint64 number)
{
    return QDate(2000, 1, 1).addDays(number - 1).toString(Qt::ISODate).toLatin1();
}

} // namespace kestrel::test
