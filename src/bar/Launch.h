#pragma once

// Starting what the bar's buttons start, and the exit button's request; the plans they follow
// are in bar/LaunchPlan.h.
namespace kestrel {

struct App;
class Form1;

// Starts the program of a program slot (1 to 21); a failure beeps and says so.
void launchProgram(App& app, Form1& bar, int slot);
// Starts the desktop's program for the accessory button; a failure beeps and says so.
void launchAccessory(App& app, Form1& bar, int index);
// Hides the bar and asks the system to end the session as the exit setting says. When the
// request is accepted the program ends; when it is refused or cannot be made, the user is
// told why and the bar comes back.
void ExitAction(App& app, Form1& bar);

} // namespace kestrel
