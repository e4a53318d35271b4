#pragma once

#include <thread>

namespace kestrel {

// Reads the font configuration on a thread of its own while the program connects to the
// display. The first text the program measures needs it, and reading it (the configuration
// files of /etc/fonts) takes a start longer than anything else before the first window; the
// library keeps one configuration for the whole process, so the main thread finds it ready.
// The thread does nothing else; it is waited for when this object goes.
class FontconfigWarmUp
{
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp&) = delete;
    FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace kestrel
