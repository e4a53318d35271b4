#pragma once

#include <QVersionNumber>
#include <cstdint>

namespace kestrel {

// Figures of the machine for the gauge and the information window.
class SystemInfoService
{
public:
    virtual ~SystemInfoService() = default;

    // Free share of the system's capacity, a whole percentage 0 to 100.
    virtual int freeResources() = 0;
    // Memory available to programs in bytes; -1 when it cannot be read.
    virtual std::int64_t availableMemoryBytes() = 0;
    // The kernel's release ("6.1.0-18-amd64" is 6.1.0); null when unknown.
    virtual QVersionNumber kernelVersion() = 0;
    // The window system's release: the X server's (1.21.1 for X.Org 21.1), or the Qt
    // run-time's where there is no X server.
    virtual QVersionNumber windowSystemVersion() = 0;
    // Gives back to the system what closed windows and finished work leave behind: the heap
    // pages freed since, which the C library would otherwise keep, and the pixmaps Qt cached
    // for drawing (that cache also wakes the program now and then until it is empty). Done
    // once, a moment later from the event loop, however often it is asked for meanwhile.
    virtual void releaseFreedMemory() = 0;
};

} // namespace kestrel
