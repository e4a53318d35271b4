#pragma once

#include <future>
#include <thread>

namespace kestrel {

// The first text the program measures needs the font configuration (the files of /etc/fonts)
// and Qt's list of the installed fonts made from it, which take longer than anything else
// before the first window. Both are read on threads of their own while Qt connects to the
// display and the first window is made: the font library keeps one configuration for the
// whole process, and Qt's font list is shared by its threads and filled under a lock, so the
// main thread finds them ready or waits for the rest. The threads do nothing else.

// Reads the font configuration. Made before the application object; it ends after it.
class FontconfigWarmUp
{
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp&) = delete;
    FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

    // Returns once the configuration has been read.
    void wait() const { m_done.wait(); }

private:
    std::shared_future<void> m_done;
    std::thread m_thread;
};

// Fills Qt's font list once the configuration is read. Made after the application object and
// the program's font substitutions; it must end before the application object does.
class FontDatabaseWarmUp
{
public:
    explicit FontDatabaseWarmUp(const FontconfigWarmUp& configuration);
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace kestrel
