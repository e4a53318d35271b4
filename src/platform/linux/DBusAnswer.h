#pragma once

#include <QDBusError>
#include <QString>

// How the requests to the login manager and to the desktop's session manager read an error.
namespace kestrel {

// No answer came in time: the service is busy, stuck, or still asking the user.
bool isNoAnswer(const QDBusError& error);

// The service's own words, or the error's name where it gave none.
QString errorText(const QDBusError& error);

} // namespace kestrel
