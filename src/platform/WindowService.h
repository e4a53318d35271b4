#pragma once

#include "platform/PlatformTypes.h"

#include <QSize>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace kestrel {

// Screen metrics and the desktop's windows: our own placement and stacking, and the titles
// of other programs' windows.
class WindowService
{
public:
    virtual ~WindowService() = default;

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
    // Makes the window a dock that reserves the strip it covers at the given screen edge,
    // kept at that place and out of task lists. May be called before the window is first shown
    // and again whenever it moves or grows.
    virtual void setDock(QWidget* window, DockEdge edge) = 0;
    // Keeps the window out of the desktop's task lists and pagers whenever it is shown.
    virtual void keepOffTaskbar(QWidget* window) = 0;

    // The desktop's active window, the window it is transient for (0 at the top), and its
    // title; our own windows are answered from their own captions.
    virtual WindowHandle activeWindow() = 0;
    virtual WindowHandle parentWindow(WindowHandle window) = 0;
    virtual QString windowText(WindowHandle window) = 0;
    // Calls changed soon after the active window, the window it is transient for or one of
    // their titles may have changed (once for a burst of changes), while receiver lives; so a
    // title shown elsewhere can follow the desktop without asking it again and again.
    virtual void watchActiveWindow(QObject* receiver, std::function<void()> changed) = 0;
};

} // namespace kestrel
