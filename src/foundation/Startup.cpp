/*
 * Loads the saved settings into the shared values at start-up and decides whether this copy may go
 * on running. The splash's first activation calls the instance check first and the settings load
 * after it, so a copy that finds another one running stops before it touches the settings file.
 * Number settings pass through a strict 16-bit conversion, while text settings are stored as read.
 */
#include "foundation/Startup.h"

#include "foundation/App.h"
#include "platform/Platform.h"

#include <limits>

namespace kestrel {

std::optional<std::int16_t> toInt16(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    // The text is parsed in 64 bits and then checked, so "40000" is refused here instead of
    // wrapping to -25536.
    if (!ok || v < std::numeric_limits<std::int16_t>::min() ||
        v > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(v);
}

void LoadSettings(App& app)
{
    Shared& s = app.shared;
    // Writes cut short by a kill leave their temporary files; nothing else removes them.
    app.settings.removeStaleTemporaryFiles();
    auto read = [&app](const char* key, const char* def) {
        return app.settings.ReadSetting(QStringLiteral("Startup"), QString::fromLatin1(key),
                                        QString::fromLatin1(def));
    };
    // A text that does not convert leaves target as it was and does not fall back to def: "abc"
    // for Time_Display keeps the 0 from Shared, not 1.
    auto readInt = [&read](const char* key, const char* def, std::int16_t& target) {
        if (auto v = toInt16(read(key, def)))
            target = *v;
    };
    s.Exit_Option = read("Exit_Option", "C");
    readInt("AlarmTime", "0", s.AlarmAt);
    readInt("Time_Display", "1", s.TimeDisplay);
    readInt("BackupH_Interval", "0", s.BackupH_Interval);
    readInt("BackupA_Interval", "0", s.BackupA_Interval);
    readInt("Scan_Interval", "0", s.Scan_Interval);
    s.BackupA_Set = read("BackupA_Set", "'User Define Backup'");
    s.BackupH_Set = read("BackupH_Set", "'User Define Backup'");
    s.ComPort = read("ComPort", "");
}

bool CheckSingleInstance(App& app, QWidget* parent)
{
    if (!app.platform.previousInstanceRunning()) {
        // A lock place that is not ours is no running copy: the user is told and it starts.
        if (const QString problem = app.platform.instanceCheckProblem(); !problem.isEmpty())
            app.platform.messageBox(parent,
                                    kAppTitle +
                                        QStringLiteral(" cannot tell whether another copy of "
                                                       "it is running: ") +
                                        problem + QStringLiteral("\n\nIt starts all the same."),
                                    kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return true;
    }
    app.platform.messageBox(parent, kAppTitle + QStringLiteral(" already running "), kAppTitle,
                            MessageIcon::Exclamation, MessageButtons::Ok);
    app.platform.endProgram(1);
    // The false makes the splash's start-up sequence return before the bar is created.
    return false;
}

} // namespace kestrel
