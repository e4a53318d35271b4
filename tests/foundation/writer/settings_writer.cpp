// The child of the settings kill loop: starts as the program does (removing stale temporary
// files), finds the last round that reached the file, says "ready" and writes the next rounds
// until it is killed. Usage: settings_writer <profile folder>
#include "FakePlatform.h"
#include "KillLoop.h"
#include "foundation/Settings.h"

#include <cstdio>

using namespace kestrel;

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    test::FakePlatform platform;
    platform.profileDir = QString::fromLocal8Bit(argv[1]);
    Settings settings(platform);
    settings.removeStaleTemporaryFiles();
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
    }
}
