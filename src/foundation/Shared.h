#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace kestrel {

// The application title: the name of the settings file and the caption of its messages.
inline const QString kAppTitle = QStringLiteral("Kestrel");

// One entry of the address book as it lies in its book file: 190 single bytes of ten fields.
// addressbook/AddressRecord.h reads and writes the fields. A new record is all spaces, as an
// entry whose fields were left empty.
struct AddressRecord
{
    static constexpr int kSize = 190;
    std::array<char, kSize> bytes;

    AddressRecord() { bytes.fill(' '); }
    bool operator==(const AddressRecord&) const = default;
};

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

    // The maintenance schedule: what the start-up check found for each job (0 not due, 99
    // no record yet, otherwise the interval), the interval the due prompt is editing, and the
    // record it writes. LogCount is the number of whole records of the job's log when the
    // prompt or the viewer last read or wrote it (wider than 16 bits, as a long log has them);
    // records are appended where the log ends at the moment of writing, never at LogCount.
    std::int16_t ScanDue = 0;
    std::int16_t BackupADue = 0;
    std::int16_t BackupHDue = 0;
    std::int16_t EditInterval = 0;
    struct
    {
        QString LogDate;
    } LogRecord;
    qint64 LogCount = 0;

    // Which character of the setup dialog's alarm time the next typed digit replaces (1, 2, 4
    // or 5); kept between openings of the dialog.
    std::int16_t AlarmDigitPos = 0;

    // Program entries of the 21 program buttons, indexed 1 to 21 (0 is unused).
    std::array<QString, 22> ProgramCommand;
    std::array<QString, 22> ProgramTitle;
    std::uintptr_t ActiveWindowHandle = 0;
    // The program file last chosen in the program setup dialog, kept for the whole run.
    QString SelectedProgramFile;

    // The address book on show: element k (1..AddressCount) is record k of its file, element
    // 0 the scratch record of an entry being edited. The White Pages show first.
    std::vector<AddressRecord> AddressTable = std::vector<AddressRecord>(1);
    std::int16_t AddressCount = 0;
    bool YellowPagesShown = false;
};

} // namespace kestrel
