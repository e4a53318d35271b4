#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace kestrel {

struct App;

namespace forms {
class Form;
}

inline const QString kVersionText = QStringLiteral("Kestrel v1.3");

// A settings text as a 16-bit integer: optional sign and decimal digits, in range.
std::optional<std::int16_t> toInt16(const QString& text);

// Fills the in-memory settings from the settings file. A value that is not a 16-bit integer
// leaves its variable at 0; the other settings still load. Stale temporary files of earlier
// writes are removed first.
void LoadSettings(App& app);

// When another copy is running: tells the user, ends the program and returns false. When the
// check cannot tell (no lock place of this user's own), says why and returns true.
bool CheckSingleInstance(App& app, QWidget* parent);

// The steps of the start-up sequence that belong to the bar and its companions.
struct StartupSteps
{
    // Creates the bar without showing it; its load runs before this returns.
    std::function<forms::Form*()> createBar;
    std::function<void()> loadProgramIcons;
    // Creates the hidden window that carries the bar's popup menu.
    std::function<void()> createMenu;
    // Starts the clock, the last step.
    std::function<void()> clockLoop;
};

} // namespace kestrel
