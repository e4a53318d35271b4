#pragma once

#include "foundation/Settings.h"
#include "foundation/Shared.h"
#include "platform/Platform.h"
#include "platform/forms/FormRegistry.h"

namespace kestrel {

// What every window of the program reaches: the platform, the shared values, the settings
// file and the registry of open windows. The program owns one; tests make their own.
struct App
{
    App(Platform& p, Shared& s) : platform(p), shared(s), settings(p, p) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Platform& platform;
    Shared& shared;
    Settings settings;
    forms::FormRegistry forms;
};

} // namespace kestrel
