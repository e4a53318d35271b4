#pragma once

#include "platform/ClockService.h"
#include "platform/FileService.h"
#include "platform/IconService.h"
#include "platform/MessageService.h"
#include "platform/PlatformTypes.h"
#include "platform/ProgramService.h"
#include "platform/SerialService.h"
#include "platform/SystemInfoService.h"
#include "platform/WindowService.h"

namespace kestrel {

// Every operating-system service the program needs, one interface per concern. The windows
// and the logic reach Linux, X11 and the desktop only through these; a unit that needs one
// concern can take just that interface. Tests use one fake for all of them.
class Platform : public ClockService,
                 public WindowService,
                 public ProgramService,
                 public MessageService,
                 public FileService,
                 public SystemInfoService,
                 public IconService,
                 public SerialService
{
public:
    ~Platform() override = default;
};

} // namespace kestrel
