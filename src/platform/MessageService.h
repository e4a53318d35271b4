#pragma once

#include "platform/PlatformTypes.h"

#include <QString>

class QWidget;

namespace kestrel {

// What the program says to the user outside its own windows: message boxes, the beep, the
// help document; and the yield that lets pending events run.
class MessageService
{
public:
    virtual ~MessageService() = default;

    virtual MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                                     MessageIcon icon, MessageButtons buttons) = 0;
    virtual void beep() = 0;
    // Opens the help document shipped with the program at its contents page.
    virtual void showHelpContents() = 0;
    // Lets pending window events be processed once.
    virtual void yield() = 0;
};

} // namespace kestrel
