/*
 * Sends real SIGTERM and SIGHUP signals to this process and to forked children, to check that a
 * watcher turns them into a callback run from the event loop and that they end a process again
 * once the watcher is gone.
 */
#include "platform/linux/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kestrel;

namespace {

// Gives up after 10 s without reporting it, so callers check the result themselves.
void runEventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer bound(10000);
    while (!done() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(TerminationSignals, TheProgramIsToldFromTheEventLoopAndLivesOn)
{
    std::vector<int> told;
    TerminationSignals watcher([&told](int signal) { told.push_back(signal); });
    ASSERT_TRUE(watcher.watching());
    for (int signal : {SIGTERM, SIGHUP}) {
        told.clear();
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        EXPECT_TRUE(told.empty()) << "nothing runs inside the signal";
        runEventsUntil([&] { return !told.empty(); });
        EXPECT_EQ(told, std::vector<int>{signal});
    }
}

// The child inherits the watcher's handler, and its signal must not reach the parent's callback.
// Exit code 7 shows that the child outlived the signal.
TEST(TerminationSignals, AChildForkedToStartAProgramIsNotTheProgram)
{
    int told = 0;
    TerminationSignals watcher([&told](int) { ++told; });
    ASSERT_TRUE(watcher.watching());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::kill(::getpid(), SIGTERM);
        ::_exit(7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(told, 0) << "the child's signal is not the program's end";
}

TEST(TerminationSignals, WithoutAWatcherTheSignalsEndAProgramAtOnce)
{
    {
        // Created and destroyed at once, so the child forks after the default handling should be
        // back.
        TerminationSignals watcher([](int) {});
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::kill(::getpid(), SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

// Signal handlers belong to the whole process, so the second watcher has to report that it is not
// watching.
TEST(TerminationSignals, OneWatcherAtATime)
{
    TerminationSignals first([](int) {});
    TerminationSignals second([](int) {});
    EXPECT_TRUE(first.watching());
    EXPECT_FALSE(second.watching());
}

} // namespace
