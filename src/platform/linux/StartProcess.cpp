#include "platform/linux/StartProcess.h"

#include "platform/RawBytes.h"

#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestrel {

namespace {

// What the child tells through the pipe when it cannot start the program.
struct Failure
{
    int step;
    int code;
};
enum Step
{
    kFork,
    kFolder,
    kExec
};

void report(int fd, int step)
{
    const Failure failure{step, errno};
    (void)!::write(fd, &failure, sizeof failure);
}

} // namespace

bool startDetachedProcess(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory, QString* error)
{
    QString path = program;
    if (!program.contains(QLatin1Char('/')))
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        *error =
            QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(ENOENT)));
        return false;
    }
    // Everything the child needs is made ready here: after fork() it may only make system
    // calls, since another thread may hold a lock of the allocator.
    const QByteArray file = encodeRawBytes(path);
    const QByteArray folder = encodeRawBytes(workingDirectory);
    std::vector<QByteArray> words{encodeRawBytes(program)};
    for (const QString& a : arguments)
        words.push_back(encodeRawBytes(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The program runs in a grandchild of its own session, which init adopts at once.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0)
                report(pipe[1], kFork);
            ::_exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard;
        sigemptyset(&standard.sa_mask);
        standard.sa_flags = 0;
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (nothing >= 0 && nothing != STDIN_FILENO) {
            ::dup2(nothing, STDIN_FILENO);
            ::close(nothing);
        }
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
            report(pipe[1], kFolder);
            ::_exit(127);
        }
        ::execv(file.constData(), argv.data());
        report(pipe[1], kExec);
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (child < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(pipe[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when the program was started (exec closes it).
    Failure failure{};
    ssize_t n;
    do
        n = ::read(pipe[0], &failure, sizeof failure);
    while (n < 0 && errno == EINTR);
    ::close(pipe[0]);
    if (n != sizeof failure)
        return true;
    const QString reason = QString::fromLocal8Bit(std::strerror(failure.code));
    if (failure.step == kFolder)
        *error = QStringLiteral("%1: %2").arg(displayRawBytes(workingDirectory), reason);
    else if (failure.step == kExec)
        *error = QStringLiteral("%1: %2").arg(displayRawBytes(path), reason);
    else
        *error = reason;
    return false;
}

} // namespace kestrel
