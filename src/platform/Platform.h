#pragma once

#include <QSize>
#include <QString>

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
    // Size of the screen the bar lives on, in logical pixels.
    virtual QSize screenSize() const = 0;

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
};

} // namespace kestrel
