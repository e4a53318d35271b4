#pragma once

#include <QByteArray>

class QObject;

// A trace of the start-up with time stamps, for measuring what each step costs. It is off
// unless the environment variable KESTREL_STARTUP_TRACE is set; then every step writes one
// line to standard error: the milliseconds since the program was loaded, the milliseconds
// since the step before, and the step's name. Off, a step costs one test of a flag.
namespace kestrel::trace {

bool enabled();

// The step that has just ended.
void step(const char* what);

// Also traces the first exposure of each window (the display server has mapped it) and the
// start of its first paint, each window named by its object name, for the first seconds of
// the program. Call it once the application object exists.
void watchWindows(QObject* application);

} // namespace kestrel::trace
