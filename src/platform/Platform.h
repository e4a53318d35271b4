#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

namespace kestrel {

enum class DockEdge
{
    Top,
    Bottom
};

enum class MessageIcon
{
    None,
    Information,
    Exclamation,
    Question,
    Stop
};
enum class MessageButtons
{
    Ok,
    OkCancel,
    YesNo
};
enum class MessageResult
{
    Ok,
    Cancel,
    Yes,
    No
};

// The three ways the exit button ends the desktop session.
enum class SessionEnd
{
    Reboot,
    Restart,
    Logout
};

// A top-level window of the desktop; 0 is none.
using WindowHandle = std::uintptr_t;

// Every operating-system service the program needs. The windows and the logic reach
// Linux, X11 and the desktop only through this interface; tests use a fake.
class Platform
{
public:
    virtual ~Platform() = default;

    // The folder of the settings file (the counterpart of the Windows directory).
    virtual QString profileDirectory() const = 0;
    // The folder of the program's own data files; made on first use.
    virtual QString programDirectory() const = 0;
    // The Windows directory of the old program: on Linux the profile directory.
    virtual QString windowsDirectory() const = 0;

    // Takes the per-user instance lock. Returns true when another running copy holds it.
    virtual bool previousInstanceRunning() = 0;

    // Height of a window caption and width of a caption button, in pixels.
    virtual int captionHeight() const = 0;
    virtual int captionButtonWidth() const = 0;
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
    // Size of the screen the bar lives on, in logical pixels; the twips scale is that screen's.
    virtual QSize screenSize() const = 0;
    // Makes the window's screen the one measured above, and calls changed whenever that
    // screen changes size or resolution, or the window moves to another screen.
    virtual void watchScreen(QWidget* window, std::function<void()> changed) = 0;

    // Keeps the window above all normal windows and shows it, without moving it.
    virtual void makeTopmost(QWidget* window) = 0;
    // Makes the window a dock that reserves the strip it covers at the given screen edge.
    // May be called before the window is first shown and again whenever it moves or grows.
    virtual void setDock(QWidget* window, DockEdge edge) = 0;

    virtual MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                                     MessageIcon icon, MessageButtons buttons) = 0;
    virtual void beep() = 0;
    // Lets pending window events be processed once.
    virtual void yield() = 0;
    // Ends the program: every window goes and the event loop stops.
    virtual void endProgram(int exitCode) = 0;

    // The local date and time.
    virtual QDateTime now() const = 0;

    // The desktop's active window, the window it is transient for (0 at the top), and its
    // title; our own windows are answered from their own captions.
    virtual WindowHandle activeWindow() = 0;
    virtual WindowHandle parentWindow(WindowHandle window) = 0;
    virtual QString windowText(WindowHandle window) = 0;

    // Free share of the system's capacity, a whole percentage 0 to 100.
    virtual int freeResources() = 0;

    // The full path of an installed program found by name on the search path, or empty.
    virtual QString findExecutable(const QString& name) const = 0;
    // Starts a program detached, with an argument list (never through a shell). On failure
    // returns false and says why.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory, QString* error) = 0;
    // Asks the system to end the session; done is called with an empty text when the request
    // was accepted, otherwise with the reason it was refused or could not be made.
    virtual void requestSessionEnd(SessionEnd kind,
                                   std::function<void(const QString& error)> done) = 0;

    // Icons of a program file, counted from 0; a null image when there is no such icon.
    virtual int iconCount(const QString& file) = 0;
    virtual QImage extractIcon(const QString& file, int index) = 0;
};

} // namespace kestrel
