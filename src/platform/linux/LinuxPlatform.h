/*
 * Declares the Linux side of the Platform interface, which gives the rest of the program its
 * folders, windows, screen figures, memory readings and session requests. The object owns its
 * helpers through smart pointers, and members are destroyed in reverse order of declaration, so
 * their order here is part of the design. The end of the program is kept as state: ended() and
 * exitCode() only read the two members behind them.
 */
#pragma once

#include "platform/InstanceLock.h"
#include "platform/Platform.h"

#include <QTimer>
#include <memory>

namespace kestrel {

class DesktopWindows;
class DockKeeper;
class MemInfoFile;
class ScreenWatch;
class X11Desktop;

// The platform on a Linux desktop: XDG folders, a per-user lock, Qt's style metrics and
// screens (the bar's screen once it is watched), EWMH through xcb, login1 over D-Bus, Qt
// message boxes.
class LinuxPlatform : public Platform
{
public:
    LinuxPlatform();
    // Defined out of line because the helper classes are only forward-declared here, and
    // unique_ptr needs their full types to delete them.
    ~LinuxPlatform() override;

    QString profileDirectory() const override;
    QString programDirectory() const override;
    QString windowsDirectory() const override;
    QList<Volume> mountedVolumes() override;
    std::optional<VolumeSpace> volumeSpace(const QString& path) override;
    QString openFileDialog(QWidget* parent, const QString& title, const QString& startFolder,
                           const QStringList& filters) override;

    bool previousInstanceRunning() override;
    QString instanceCheckProblem() const override;

    int captionHeight() const override;
    int captionButtonWidth() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    QSize screenSize() const override;
    void watchScreen(QWidget* window, std::function<void()> changed) override;

    void makeTopmost(QWidget* window) override;
    void setDock(QWidget* window, DockEdge edge) override;
    void keepOffTaskbar(QWidget* window) override;

    MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageIcon icon, MessageButtons buttons) override;
    void beep() override;
    void showHelpContents() override;
    void yield() override;
    void endProgram(int exitCode) override;

    QDateTime now() const override;
    qint64 msecsSinceEpoch() const override;
    WindowHandle activeWindow() override;
    WindowHandle parentWindow(WindowHandle window) override;
    QString windowText(WindowHandle window) override;
    void watchActiveWindow(QObject* receiver, std::function<void()> changed) override;
    int freeResources() override;
    std::int64_t availableMemoryBytes() override;
    QVersionNumber kernelVersion() override;
    QVersionNumber windowSystemVersion() override;
    void releaseFreedMemory() override;
    QString findExecutable(const QString& name) const override;
    DesktopFolders desktopFolders() const override;
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory, QString* error) override;
    // The outcome comes through done, not as a return value: a password prompt may hold up the
    // login manager's answer, and Login1 by default waits ten minutes for it.
    void requestSessionEnd(SessionEnd kind,
                           std::function<void(const SessionEndAnswer& answer)> done) override;
    int iconCount(const QString& file) override;
    QImage extractIcon(const QString& file, int index) override;
    std::unique_ptr<SerialLine> openSerialPort(int number, QString* error) override;

    bool ended() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

private:
    X11Desktop* x11();

    // Declared first, so destroyed last: the lock object outlives the helpers below.
    InstanceLock m_instanceLock;
    std::unique_ptr<X11Desktop> m_x11;
    // After m_x11, which it uses.
    std::unique_ptr<DockKeeper> m_dock;
    std::unique_ptr<DesktopWindows> m_windows;
    // Create it only once the application object exists: its constructor connects to that object's
    // screen signals, and skips this for good when there is none.
    std::unique_ptr<ScreenWatch> m_screen;
    // Held as plain QObject, whose virtual destructor lets the real type stay unknown here.
    std::unique_ptr<QObject> m_offTaskbar;
    std::unique_ptr<QObject> m_titles;
    std::unique_ptr<QObject> m_functions;
    // Keeps its file descriptor open between readings and closes it on destruction.
    std::unique_ptr<MemInfoFile> m_memInfo;
    bool m_x11Probed = false;
    bool m_ended = false;
    // Gives freed memory back a moment after it was asked for; see releaseFreedMemory.
    QTimer m_release;
    static constexpr int kReleaseDelayMs = 250;
    int m_exitCode = 0;
};

} // namespace kestrel
