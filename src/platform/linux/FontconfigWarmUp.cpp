#include "platform/linux/FontconfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace kestrel {

// FcInit loads the configuration once per process and installs it with an atomic exchange,
// so the main thread may ask for it at the same time: one of the two loads is then dropped.
FontconfigWarmUp::FontconfigWarmUp() : m_thread([] { FcInit(); }) {}

FontconfigWarmUp::~FontconfigWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kestrel
