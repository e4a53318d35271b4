#pragma once

#include "platform/Platform.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kestrel::test {

// A platform for tests: folders in a fresh temporary directory, the metrics of a 640 x 480
// screen at 15 twips per pixel, and a record of everything the program asked of it.
class FakePlatform : public Platform
{
public:
    FakePlatform();

    QString profileDirectory() const override { return profileDir; }
    QString programDirectory() const override { return programDir; }
    QString windowsDirectory() const override { return profileDir; }
    QList<Volume> mountedVolumes() override;
    std::optional<VolumeSpace> volumeSpace(const QString& path) override;
    QString openFileDialog(QWidget* parent, const QString& title, const QString& startFolder,
                           const QStringList& filters) override;

    bool previousInstanceRunning() override;
    QString instanceCheckProblem() const override { return instanceProblem; }

    int captionHeight() const override { return caption; }
    int captionButtonWidth() const override { return captionButton; }
    double twipsPerPixelX() const override { return twipsPerPixel; }
    double twipsPerPixelY() const override { return twipsPerPixel; }
    QSize screenSize() const override { return screen; }
    void watchScreen(QWidget* window, std::function<void()> changed) override;
    // The screen takes a new size, and the watcher hears of it.
    void changeScreen(const QSize& size);

    void makeTopmost(QWidget* window) override;
    void setDock(QWidget* window, DockEdge edge) override;
    void keepOffTaskbar(QWidget* window) override;

    MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageIcon icon, MessageButtons buttons) override;
    void beep() override { ++beeps; }
    void showHelpContents() override;
    void yield() override;
    void endProgram(int exitCode) override;

    QDateTime now() const override { return clock; }
    WindowHandle activeWindow() override { return active; }
    WindowHandle parentWindow(WindowHandle window) override;
    QString windowText(WindowHandle window) override;
    void watchActiveWindow(QObject* receiver, std::function<void()> changed) override;
    // The desktop's active window or a title changed: the watchers hear of it.
    void desktopChanged();
    int freeResources() override;
    std::int64_t availableMemoryBytes() override { return availableMemory; }
    QVersionNumber kernelVersion() override { return kernel; }
    QVersionNumber windowSystemVersion() override { return windowSystem; }
    void releaseFreedMemory() override { ++memoryReleases; }
    QString findExecutable(const QString& name) const override;
    DesktopFolders desktopFolders() const override { return desktop; }
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory, QString* error) override;
    void requestSessionEnd(SessionEnd kind,
                           std::function<void(const SessionEndAnswer& answer)> done) override;
    int iconCount(const QString& file) override;
    QImage extractIcon(const QString& file, int index) override;
    std::unique_ptr<SerialLine> openSerialPort(int number, QString* error) override;

    struct Message
    {
        QString text;
        QString title;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct Dock
    {
        QWidget* window;
        DockEdge edge;
    };
    struct Started
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    struct FileDialog
    {
        QString title;
        QString startFolder;
        QStringList filters;
    };
    struct DesktopWindow
    {
        WindowHandle parent = 0;
        QString title;
    };

    QTemporaryDir root;
    QString profileDir;
    QString programDir;
    bool otherInstanceRunning = false;
    QString instanceProblem;
    int instanceChecks = 0;
    int caption = 20;
    int captionButton = 18;
    double twipsPerPixel = 15;
    QSize screen{640, 480};
    QPointer<QWidget> screenWatcher;
    std::function<void()> screenChanged;

    std::vector<Message> messages;
    // Answers for the next message boxes; Ok (or the first button) when empty.
    std::deque<MessageResult> answers;
    // Runs while a message box is up, before it is answered, with the window it was shown
    // over: what the program and others may do meanwhile (a window activated again, a file
    // changed).
    std::function<void(QWidget* parent)> onMessageBox;
    std::vector<QWidget*> topmost;
    std::vector<Dock> docks;
    std::vector<QPointer<QWidget>> offTaskbar;
    int beeps = 0;
    int yields = 0;
    std::function<void()> onYield;
    bool ended = false;
    int exitCode = -1;
    // Names of the calls in the order they were made, for sequence checks.
    QStringList calls;

    // The clock tests set; it stands still unless a test moves it.
    QDateTime clock{QDate(2026, 12, 7), QTime(9, 30)};

    // The desktop's windows: handle -> transient-for parent and title.
    std::map<WindowHandle, DesktopWindow> windows;
    WindowHandle active = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> activeWindowWatchers;

    // Free-capacity readings served one per call; the last one repeats.
    std::deque<int> resourceReadings{100};
    int resourceCalls = 0;

    // The desktop's folders: empty ones inside root unless a test fills them.
    DesktopFolders desktop;

    // Installed programs by name, started programs, and whether starting fails.
    std::map<QString, QString> executables;
    std::vector<Started> started;
    QString startError;
    std::function<void()> onStart;

    // Session-end requests made, and the answer to give (empty = accepted).
    std::vector<SessionEnd> sessionEnds;
    SessionEndAnswer sessionEndAnswer;

    // The machine's volumes; the space query answers from volumeSpaces by the longest
    // mount point that holds the path.
    QList<Volume> volumes{
        Volume{QStringLiteral("/"), QStringLiteral("root"), QStringLiteral("ext4"), false}};
    std::map<QString, std::int64_t> volumeSpaces;
    std::vector<QString> volumeQueries;
    // File-open dialogs shown, and the paths to answer with (empty = cancelled).
    std::vector<FileDialog> fileDialogs;
    std::deque<QString> fileDialogAnswers;
    int helpShown = 0;
    // Figures of the machine.
    std::int64_t availableMemory = 512 * 1024 * 1024;
    // How often the program asked to give freed memory back.
    int memoryReleases = 0;
    QVersionNumber kernel{6, 1, 0};
    QVersionNumber windowSystem{1, 21, 1};

    // Icons of program files by path.
    std::map<QString, std::vector<QImage>> icons;

    // Serial ports: every open asked for (failed ones too), the bytes handed to a line, the
    // ports closed and the ports open now. A port opens only once at a time, like a real one.
    struct SerialWrite
    {
        int port;
        QByteArray bytes;
        int timeoutMs;
    };
    std::vector<int> serialOpens;
    std::vector<SerialWrite> serialWrites;
    std::vector<int> serialCloses;
    std::set<int> openSerialPorts;
    // Ports that fail to open, with the reason; when serialWriteError is set, writes fail
    // with it. onSerialWrite runs as a write begins; the writer is told how it went from the
    // event loop, as by a real line.
    std::map<int, QString> serialOpenErrors;
    QString serialWriteError;
    std::function<void()> onSerialWrite;
    // When set, ports are opened there (a real line) and still recorded here.
    SerialService* serialPorts = nullptr;
};

} // namespace kestrel::test
