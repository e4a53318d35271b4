#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace kestrel {

// SIGTERM (what every program gets when its session ends) and SIGHUP (its terminal has gone)
// end the program cleanly instead of at once: the signal only notes itself, and the program is
// told from the event loop, after the work under way (a file being written) is done, so that
// it can end as at any other end: windows closed, a serial port and its lock let go of. One
// watcher at a time; destroying it gives the signals their default meaning again.
class TerminationSignals : public QObject
{
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the signals are watched (the pipe and the handlers could be set up).
    bool watching() const { return m_notifier != nullptr; }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace kestrel
