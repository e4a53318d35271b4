#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace kestrel {

// The application title: the name of the settings file and the caption of its messages.
inline const QString kAppTitle = QStringLiteral("Kestrel");

// The values the windows share. The program owns one; windows get it by reference.
struct Shared
{
    // Settings read at start-up and changed by the dialogs that write their keys.
    QString Exit_Option;
    std::int16_t AlarmAt = 0;
    std::int16_t TimeDisplay = 0;
    // Until when the alarm stays silent after it was acknowledged; 0 = not silenced.
    std::int16_t AlarmQuietUntil = 0;
    std::int16_t BackupH_Interval = 0;
    std::int16_t BackupA_Interval = 0;
    std::int16_t Scan_Interval = 0;
    QString BackupA_Set;
    QString BackupH_Set;
    QString ComPort;

    // Set during start-up.
    QString VersionText;
    QString WinDir;
    // The bar's collapsed height in twips; 0 until the bar has been placed.
    int BarHeight = 0;

    // The bar's values.
    QString RunMode;
    int ProgramSlot = 0;

    // Program entries of the 21 program buttons, indexed 1 to 21 (0 is unused).
    std::array<QString, 22> ProgramCommand;
    std::array<QString, 22> ProgramTitle;
    std::uintptr_t ActiveWindowHandle = 0;
    // The program file last chosen in the program setup dialog, kept for the whole run.
    QString SelectedProgramFile;
};

} // namespace kestrel
