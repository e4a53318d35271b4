// The child of the kill loop: starts as the program does (removing stale temporary files),
// finds the last round that reached the settings file and the last record of the log, says
// "ready" and writes the next rounds, each a setting and a log record, until it is killed.
// With --once it writes one setting and one log record, as the due prompt's Skip does, and
// prints how each went ("setting: ok", "log: ok", or the reason).
// Usage: settings_writer [--once] <profile folder> <data folder>
#include "FakePlatform.h"
#include "KillLoop.h"
#include "foundation/Settings.h"
#include "maintenance/MaintenanceLog.h"

#include <cstdio>
#include <cstring>

using namespace kestrel;

namespace {

void say(const char* what, const QString& how)
{
    std::printf("%s: %s\n", what, qPrintable(QString(how).replace('\n', ' ')));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    const bool once = argc == 4 && std::strcmp(argv[1], "--once") == 0;
    if (argc != 3 && !once)
        return 2;
    test::FakePlatform platform;
    platform.profileDir = QString::fromLocal8Bit(argv[argc - 2]);
    platform.programDir = QString::fromLocal8Bit(argv[argc - 1]);
    Settings settings(platform, platform);
    settings.removeStaleTemporaryFiles();
    if (once) {
        const bool stored = settings.WriteSetting("Startup", "Scan_Interval", "7");
        say("setting", stored ? QStringLiteral("ok") : platform.messages.back().text);
        MaintenanceLog log;
        const FileResult opened = log.open(platform.programDir, kScanLogName);
        const MaintenanceLog::Appended logged = opened.ok()
                                                    ? log.append(logRecordOf(QDate(2026, 12, 7)))
                                                    : MaintenanceLog::Appended{0, opened.problem};
        say("log", logged.ok() ? QStringLiteral("ok") : logged.problem);
        return 0;
    }
    int round = -1;
    for (const test::KillLoopKey& k : test::kKillLoopKeys)
        round = std::max(round, test::killLoopRound(settings.ReadSetting(k.section, k.key, "")));
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        ++round;
        const test::KillLoopKey& k = test::killLoopKey(round);
        if (!settings.WriteSetting(k.section, k.key, test::killLoopValue(round)))
            return 1;
        MaintenanceLog log;
        if (!log.open(platform.programDir, kScanLogName).ok() ||
            !log.append(test::killLoopRecord(promptRecordCount(log.size()) + 1)).ok())
            return 1;
    }
}
