/*
 * Sorts D-Bus errors into missing replies and real refusals, and picks a text that can be shown
 * for them.
 */
#include "platform/linux/DBusAnswer.h"

namespace kestrel {

bool isNoAnswer(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return true;
    default:
        return false;
    }
}

QString errorText(const QDBusError& error)
{
    return error.message().isEmpty() ? error.name() : error.message();
}

} // namespace kestrel
