/*
 * Finds the active window, a window's owner and a window's title, across programs where Qt runs on
 * X11 and otherwise among this program's own widgets. The queries take their connection and atoms
 * from x11(), which looks for them once and keeps the outcome, so the first query must come after
 * the application object exists. A zero handle or an empty string stands for "none". Windows of
 * other programs can vanish between two requests, so a failed property request counts as no answer
 * and not as an error.
 */
#include "platform/posix/DesktopWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace kestrel {

namespace {

// Titles are read up to this many bytes; the panel shows far fewer characters.
constexpr uint32_t kTitleLongs = 1024;

struct FreeReply
{
    void operator()(xcb_get_property_reply_t* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// Compares internalWinId(), because winId() would create a native window for a widget that has
// none yet.
QWidget* ownWindow(WindowHandle window)
{
    // A widget without a native window has the id 0, so a zero handle would match the first such
    // widget.
    if (!window)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->internalWinId() == window)
            return w;
    return nullptr;
}

} // namespace

struct DesktopWindows::X11
{
    // Connection and display are borrowed from Qt, so nothing here closes them.
    xcb_connection_t* connection = nullptr;
    Display* display = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;

    // longs counts units of four bytes: 1024 reads at most 4096 bytes. A missing property, an
    // empty one and one of another type than asked for all come back as null, since the server
    // sends no value on a type mismatch. Callers need to test only the pointer.
    PropertyReply property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                           uint32_t longs) const
    {
        // A window that has gone answers with an error; it is taken here, so that it never
        // reaches Qt's event queue as a warning.
        xcb_generic_error_t* error = nullptr;
        PropertyReply reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, longs), &error));
        std::free(error);
        if (reply &&
            (reply->type == XCB_ATOM_NONE || xcb_get_property_value_length(reply.get()) == 0))
            reply.reset();
        return reply;
    }

    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t name) const
    {
        const PropertyReply reply = property(window, name, XCB_ATOM_WINDOW, 1);
        // The value is read as one 32-bit window id, so data in any other format is turned away.
        if (!reply || reply->format != 32)
            return 0;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    bool exists(xcb_window_t window) const
    {
        xcb_generic_error_t* error = nullptr;
        // The attributes themselves do not matter, only whether the server sends a reply or an
        // error.
        auto* reply = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), &error);
        std::free(reply);
        std::free(error);
        return reply != nullptr;
    }

    QString text(const xcb_get_property_reply_t* reply) const
    {
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        if (reply->type == utf8String)
            return QString::fromUtf8(bytes, length);
        if (reply->type == compoundText && display)
            return compound(bytes, length);
        // STRING is Latin-1; it is also the best reading of compound text without Xlib.
        return QString::fromLatin1(bytes, length);
    }

    // Compound text switches between character sets with escape sequences (xterm writes
    // its non-Latin-1 titles so); Xlib knows them all.
    QString compound(const char* bytes, int length) const
    {
        XTextProperty property;
        property.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes));
        property.encoding = compoundText;
        property.format = 8;
        property.nitems = static_cast<unsigned long>(length);
        char** list = nullptr;
        int count = 0;
        // A negative result is a failure. A positive one counts characters that could not be
        // converted and still comes with a list, so it is accepted.
        if (Xutf8TextPropertyToTextList(display, &property, &list, &count) < Success || !list)
            return QString::fromLatin1(bytes, length);
        // The first string is copied out before the list that owns it is freed.
        const QString result = count > 0 ? QString::fromUtf8(list[0]) : QString();
        XFreeStringList(list);
        return result;
    }
};

DesktopWindows::DesktopWindows() = default;
// Defined here, where X11 is a complete type, so that m_x11 can delete it.
DesktopWindows::~DesktopWindows() = default;

DesktopWindows::X11* DesktopWindows::x11()
{
    if (m_probed)
        return m_x11.get();
    // Set before the lookup, so that a run without X11 is not probed again on each query.
    m_probed = true;
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native || !native->connection())
        return nullptr;
    auto x = std::make_unique<X11>();
    x->connection = native->connection();
    x->display = native->display();
    x->root = xcb_setup_roots_iterator(xcb_get_setup(x->connection)).data->root;
    const char* names[] = {"_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "UTF8_STRING", "COMPOUND_TEXT"};
    xcb_atom_t* atoms[] = {&x->activeWindow, &x->netWmName, &x->utf8String, &x->compoundText};
    xcb_intern_atom_cookie_t cookies[4];
    // All four requests go out before the first reply is awaited, which costs one round trip
    // instead of four. names and atoms must stay in the same order, as the index alone pairs them.
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(x->connection, 0, std::strlen(names[i]), names[i]);
    for (int i = 0; i < 4; ++i) {
        auto* reply = xcb_intern_atom_reply(x->connection, cookies[i], nullptr);
        *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    m_x11 = std::move(x);
    return m_x11.get();
}

WindowHandle DesktopWindows::activeWindow()
{
    if (X11* x = x11())
        return x->windowProperty(x->root, x->activeWindow);
    // Without X11 only this program's own active window is known; another program in front gives
    // 0.
    const QWidget* active = QApplication::activeWindow();
    return active ? active->internalWinId() : 0;
}

WindowHandle DesktopWindows::parentWindow(WindowHandle window)
{
    if (!window)
        return 0;
    if (X11* x = x11()) {
        const auto w = static_cast<xcb_window_t>(window);
        // The checks below end with exists(), the only one that needs another round trip. A window
        // naming itself as owner would otherwise send a caller that climbs the owners round in a
        // circle.
        const xcb_window_t parent = x->windowProperty(w, XCB_ATOM_WM_TRANSIENT_FOR);
        // Transient for the root means transient for the whole group: the window is then
        // its own top level. An owner that has gone leaves the window at the top as well.
        if (!parent || parent == w || parent == x->root || !x->exists(parent))
            return 0;
        return parent;
    }
    const QWidget* own = ownWindow(window);
    // The parent may be a widget inside a window; window() climbs to the top level that holds it.
    const QWidget* owner = own && own->parentWidget() ? own->parentWidget()->window() : nullptr;
    return owner ? owner->internalWinId() : 0;
}

QString DesktopWindows::windowText(WindowHandle window)
{
    // Own windows are answered from Qt, without asking the server, even when their title is empty.
    if (const QWidget* own = ownWindow(window))
        return own->windowTitle();
    X11* x = x11();
    if (!x || !window)
        return {};
    const auto w = static_cast<xcb_window_t>(window);
    if (const PropertyReply name = x->property(w, x->netWmName, x->utf8String, kTitleLongs))
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                 xcb_get_property_value_length(name.get()));
    // The older property may hold several encodings, so any type is accepted and text() decodes by
    // the type that came back.
    if (const PropertyReply name = x->property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, kTitleLongs))
        return x->text(name.get());
    return {};
}

} // namespace kestrel
