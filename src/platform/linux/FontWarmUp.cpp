#include "platform/linux/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>
#include <QtGlobal>
#include <fontconfig/fontconfig.h>

namespace kestrel {

namespace {

void join(std::thread& thread)
{
    if (thread.joinable())
        thread.join();
}

} // namespace

// FcInit installs the configuration it loads with an atomic exchange: should Qt ask for it
// before it is in, Qt loads its own and one of the two is dropped. The library reads the
// environment meanwhile (HOME, XDG_CONFIG_HOME, ...), and Qt takes the startup notice
// DESKTOP_STARTUP_ID out of it while it connects to the display, which is no safe moment to
// read it: a program started with that notice reads the configuration itself, as before.
FontconfigWarmUp::FontconfigWarmUp()
{
    std::promise<void> done;
    m_done = done.get_future().share();
    if (qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID")) {
        done.set_value();
        return;
    }
    m_thread = std::thread([done = std::move(done)]() mutable {
        FcInit();
        done.set_value();
    });
}

FontconfigWarmUp::~FontconfigWarmUp()
{
    join(m_thread);
}

FontDatabaseWarmUp::FontDatabaseWarmUp(const FontconfigWarmUp& configuration)
    : m_thread([&configuration] {
          configuration.wait();
          QFontDatabase::families();
      })
{}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    join(m_thread);
}

} // namespace kestrel
