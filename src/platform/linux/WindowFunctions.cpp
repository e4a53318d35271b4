#include "platform/linux/WindowFunctions.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace kestrel {

namespace {

constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
// flags, functions, decorations, input mode, status
constexpr int kHintsLength = 5;

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Whether the window is one whose functions Qt leaves to "all": an undecorated normal window
// or dialog. Docks, splash screens, popups and tool tips are the window manager's business.
bool offersEveryFunction(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) &&
           (w->windowFlags() & Qt::FramelessWindowHint) &&
           !w->testAttribute(Qt::WA_X11NetWmWindowTypeDock);
}

} // namespace

std::uint32_t WindowFunctions::functionsFor(Qt::WindowFlags flags, bool fixedSize)
{
    std::uint32_t functions = Move | Close;
    if (!fixedSize)
        functions |= Resize;
    if (flags & Qt::WindowMinimizeButtonHint)
        functions |= Minimize;
    if (flags & Qt::WindowMaximizeButtonHint)
        functions |= Maximize;
    return functions;
}

bool WindowFunctions::eventFilter(QObject* watched, QEvent* event)
{
    // A window's Show comes after it is created and before it is mapped, which is when a
    // window manager reads the hints.
    if (event->type() != QEvent::Show)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isWindow() || !w->internalWinId() || !offersEveryFunction(w))
        return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_atom_t atom = internAtom(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return false;
    const auto window = static_cast<xcb_window_t>(w->internalWinId());

    // What Qt wrote stays (the decorations above all); only the functions are added.
    std::uint32_t hints[kHintsLength] = {kHintsDecorations, 0, 0, 0, 0};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, atom, 0, kHintsLength), nullptr);
    if (reply && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= int(sizeof(std::uint32_t)))
        std::memcpy(hints, xcb_get_property_value(reply),
                    std::min<std::size_t>(sizeof(hints), xcb_get_property_value_length(reply)));
    std::free(reply);
    if (hints[0] & kHintsFunctions)
        return false;
    hints[0] |= kHintsFunctions;
    hints[1] = functionsFor(w->windowFlags(), w->minimumSize() == w->maximumSize());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, kHintsLength, hints);
    xcb_flush(c);
    return false;
}

} // namespace kestrel
