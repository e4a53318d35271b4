#pragma once

#include "platform/Platform.h"

#include <QDBusConnection>
#include <functional>

namespace kestrel {

// Requests to systemd-logind (org.freedesktop.login1) that end the session: a reboot, or the
// end of this program's session. Each request lets the policy agent ask for a password, and
// its answer is awaited as long as a person may take at that prompt: the system may still go
// ahead after a shorter wait, while the program would already have said it failed.
class Login1
{
public:
    static constexpr int kAnswerTimeoutMs = 10 * 60 * 1000;

    explicit Login1(QDBusConnection bus, int answerTimeoutMs = kAnswerTimeoutMs);

    // done gets an empty text when the request was accepted, otherwise the reason it was
    // refused, could not be made or got no answer in time.
    void requestSessionEnd(SessionEnd kind, std::function<void(const QString& error)> done);

    static QString noAnswerText();

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
};

} // namespace kestrel
