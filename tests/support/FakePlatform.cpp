/*
 * Simulates the platform for tests: requests are recorded in lists and counters, and the answers
 * come from values a test sets beforehand. Many requests also add an entry to one shared call log,
 * which lets a test check the order of different kinds of request. Hooks run in the middle of a
 * message box, a yield, a program start and a serial write, so a test can change state at that
 * moment. Serial lines keep a reference to this object and report to it even when destroyed, so it
 * must outlive them.
 */
#include "FakePlatform.h"

#include <QDir>
#include <QTimer>
#include <QWidget>

namespace kestrel::test {

FakePlatform::FakePlatform()
{
    // The profile and program folders are created on disk; the two desktop paths are only set, so
    // code that needs them has to cope with their absence.
    profileDir = root.filePath(QStringLiteral("config"));
    programDir = root.filePath(QStringLiteral("data/kestrel"));
    QDir().mkpath(profileDir);
    QDir().mkpath(programDir);
    desktop.configHome = root.filePath(QStringLiteral("xdg/config"));
    desktop.dataHome = root.filePath(QStringLiteral("xdg/data"));
}

QList<Volume> FakePlatform::mountedVolumes()
{
    calls << QStringLiteral("mountedVolumes");
    return volumes;
}

std::optional<VolumeSpace> FakePlatform::volumeSpace(const QString& path)
{
    volumeQueries.push_back(path);
    // The longest mount point that holds the path wins, whatever the order of the table. With "/"
    // and "/home" listed, "/home/x" is answered from "/home". No match gives an empty result.
    std::optional<VolumeSpace> best;
    for (const auto& [mountPoint, free] : volumeSpaces) {
        // The slash is added before the prefix test so that "/mnt/a" does not claim "/mnt/ab". A
        // mount point such as "/" already ends in one and is used as it is.
        const bool holds =
            path == mountPoint ||
            path.startsWith(mountPoint.endsWith(QLatin1Char('/')) ? mountPoint
                                                                  : mountPoint + QLatin1Char('/'));
        if (holds && (!best || mountPoint.size() > best->mountPoint.size()))
            best = VolumeSpace{mountPoint, free};
    }
    return best;
}

QString FakePlatform::openFileDialog(QWidget*, const QString& title, const QString& startFolder,
                                     const QStringList& filters)
{
    calls << QStringLiteral("openFileDialog");
    fileDialogs.push_back({title, startFolder, filters});
    // Each queued answer serves one dialog; once the queue is empty, the result is a null string.
    if (fileDialogAnswers.empty())
        return QString();
    QString answer = fileDialogAnswers.front();
    fileDialogAnswers.pop_front();
    return answer;
}

void FakePlatform::showHelpContents()
{
    calls << QStringLiteral("showHelpContents");
    ++helpShown;
}

bool FakePlatform::previousInstanceRunning()
{
    ++instanceChecks;
    calls << QStringLiteral("previousInstanceRunning");
    return otherInstanceRunning;
}

void FakePlatform::makeTopmost(QWidget* window)
{
    calls << QStringLiteral("makeTopmost:") + window->objectName();
    topmost.push_back(window);
    window->show();
}

void FakePlatform::setDock(QWidget* window, DockEdge edge)
{
    docks.push_back({window, edge});
}

void FakePlatform::keepOffTaskbar(QWidget* window)
{
    offTaskbar.push_back(window);
}

void FakePlatform::watchScreen(QWidget* window, std::function<void()> changed)
{
    // One watcher is kept, so a later call replaces the earlier one.
    screenWatcher = window;
    screenChanged = std::move(changed);
}

void FakePlatform::changeScreen(const QSize& size)
{
    // The size is stored first, so a callback that reads it back gets the new value.
    screen = size;
    if (screenWatcher && screenChanged)
        screenChanged();
}

MessageResult FakePlatform::messageBox(QWidget* parent, const QString& text, const QString& title,
                                       MessageIcon icon, MessageButtons buttons)
{
    calls << QStringLiteral("messageBox");
    messages.push_back({text, title, icon, buttons});
    // Runs after the message is recorded and before an answer is picked, so the hook can inspect
    // the message and still queue the answer for this same box.
    if (onMessageBox)
        onMessageBox(parent);
    if (!answers.empty()) {
        MessageResult r = answers.front();
        answers.pop_front();
        return r;
    }
    // With no answer queued, a Yes/No box is answered Yes and other boxes Ok.
    return buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
}

void FakePlatform::yield()
{
    ++yields;
    if (onYield)
        onYield();
}

void FakePlatform::endProgram(int code)
{
    // Unlike a real exit this returns, so the code after the call still runs in a test.
    calls << QStringLiteral("endProgram");
    ended = true;
    exitCode = code;
}

WindowHandle FakePlatform::parentWindow(WindowHandle window)
{
    auto it = windows.find(window);
    return it == windows.end() ? 0 : it->second.parent;
}

void FakePlatform::watchActiveWindow(QObject* receiver, std::function<void()> changed)
{
    activeWindowWatchers.emplace_back(receiver, std::move(changed));
}

void FakePlatform::desktopChanged()
{
    // The loop runs over a copy because a callback may register another watcher, which could
    // invalidate iterators into the original list. Such a newcomer is first called at the next
    // change.
    const auto watchers = activeWindowWatchers;
    for (const auto& [receiver, changed] : watchers)
        if (receiver)
            changed();
}

QString FakePlatform::windowText(WindowHandle window)
{
    auto it = windows.find(window);
    return it == windows.end() ? QString() : it->second.title;
}

int FakePlatform::freeResources()
{
    ++resourceCalls;
    // The last reading is never removed: readings of 80 and 50 give 80, 50, 50 and so on. The list
    // must hold at least one value, since front() on an empty one is undefined.
    const int value = resourceReadings.front();
    if (resourceReadings.size() > 1)
        resourceReadings.pop_front();
    return value;
}

QString FakePlatform::findExecutable(const QString& name) const
{
    auto it = executables.find(name);
    return it == executables.end() ? QString() : it->second;
}

bool FakePlatform::startProgram(const QString& program, const QStringList& arguments,
                                const QString& workingDirectory, QString* error)
{
    calls << QStringLiteral("startProgram");
    // The hook runs before the error text is examined, so it can make this very start fail. A
    // failed start appears in the call log but not among the started programs.
    if (onStart)
        onStart();
    if (!startError.isEmpty()) {
        *error = startError;
        return false;
    }
    started.push_back({program, arguments, workingDirectory});
    return true;
}

void FakePlatform::requestSessionEnd(SessionEnd kind,
                                     std::function<void(const SessionEndAnswer& answer)> done)
{
    calls << QStringLiteral("requestSessionEnd");
    sessionEnds.push_back(kind);
    // The answer arrives before this function returns, so callers must have their state ready
    // beforehand.
    done(sessionEndAnswer);
}

int FakePlatform::iconCount(const QString& file)
{
    auto it = icons.find(file);
    return it == icons.end() ? 0 : static_cast<int>(it->second.size());
}

QImage FakePlatform::extractIcon(const QString& file, int index)
{
    auto it = icons.find(file);
    // An unknown file or an index outside the list gives a null image.
    if (it == icons.end() || index < 0 || index >= static_cast<int>(it->second.size()))
        return {};
    return it->second[static_cast<std::size_t>(index)];
}

namespace {

// A serial line that records its use in the fake and, if it was given a real line, passes writes
// and the close on to it.
class FakeSerialLine : public SerialLine
{
public:
    FakeSerialLine(FakePlatform& fake, int port, std::unique_ptr<SerialLine> real)
        : m_fake(fake), m_port(port), m_real(std::move(real))
    {}
    ~FakeSerialLine() override { close(); }

    void write(const QByteArray& bytes, int timeoutMs, WriteDone done) override
    {
        // Attempts are recorded before any check, so writes that fail or come after a close are
        // listed too.
        m_fake.calls << QStringLiteral("writeSerialPort:%1").arg(m_port);
        m_fake.serialWrites.push_back({m_port, bytes, timeoutMs});
        // The hook may close the line or set a write error, and both still affect this write
        // because they are tested afterwards.
        if (m_fake.onSerialWrite)
            m_fake.onSerialWrite();
        QString error;
        if (!m_open)
            error = QStringLiteral("COM%1 is not open").arg(m_port);
        else if (!m_fake.serialWriteError.isEmpty())
            error = m_fake.serialWriteError;
        else if (m_real)
            return m_real->write(bytes, timeoutMs, std::move(done));
        // Told later from the event loop, as a real line tells; closing first tells nobody.
        QTimer::singleShot(0, m_context.get(), [done = std::move(done), error] { done(error); });
    }

    void close() override
    {
        // The destructor closes as well, so this test keeps an explicitly closed line from being
        // recorded twice.
        if (!m_open)
            return;
        m_open = false;
        // Replacing the context destroys the old one, and Qt then drops the timer calls tied to
        // it. The new object lets a write after the close still deliver its error.
        m_context = std::make_unique<QObject>();
        m_fake.calls << QStringLiteral("closeSerialPort:%1").arg(m_port);
        m_fake.serialCloses.push_back(m_port);
        m_fake.openSerialPorts.erase(m_port);
        if (m_real)
            m_real->close();
    }

private:
    FakePlatform& m_fake;
    int m_port;
    std::unique_ptr<SerialLine> m_real;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    bool m_open = true;
};

} // namespace

std::unique_ptr<SerialLine> FakePlatform::openSerialPort(int number, QString* error)
{
    calls << QStringLiteral("openSerialPort:%1").arg(number);
    serialOpens.push_back(number);
    // A prepared error comes before the check for a port in use. The attempt is already recorded
    // by then, so failed opens are counted as well.
    if (auto it = serialOpenErrors.find(number); it != serialOpenErrors.end()) {
        *error = it->second;
        return nullptr;
    }
    if (openSerialPorts.count(number)) {
        *error = QStringLiteral("COM%1 is in use").arg(number);
        return nullptr;
    }
    std::unique_ptr<SerialLine> real;
    if (serialPorts) {
        real = serialPorts->openSerialPort(number, error);
        if (!real)
            return nullptr;
    }
    // The port is marked as used only when nothing can refuse it any more, so a failed open leaves
    // it free. Closing the line removes the mark and allows the number to be opened again.
    openSerialPorts.insert(number);
    return std::make_unique<FakeSerialLine>(*this, number, std::move(real));
}

} // namespace kestrel::test
