#include "platform/linux/DesktopWindows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>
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

QWidget* ownWindow(WindowHandle window)
{
    if (!window)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->internalWinId() == window)
            return w;
    return nullptr;
}

} // namespace

// What is known of a window of another program. The title panel asks for the same few
// windows twice a second; they are read once and then watched, and the window's property
// and destruction events say when to read them again.
struct KnownWindow
{
    std::optional<xcb_window_t> transientFor;
    std::optional<QString> title;
    std::optional<bool> alive;
    uint32_t watched = 0; // the event mask selected on it
};

struct DesktopWindows::X11 : QAbstractNativeEventFilter
{
    ~X11() override { qApp->removeNativeEventFilter(this); }

    xcb_connection_t* connection = nullptr;
    Display* display = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;

    // Told when something the title panel shows may have changed.
    std::function<void()> onChange;
    std::optional<xcb_window_t> active;
    std::unordered_map<xcb_window_t, KnownWindow> known;
    // Everything is read afresh now and then, should an event ever be missed.
    QElapsedTimer age;
    static constexpr qint64 kForgetAfterMs = 30000;
    static constexpr std::size_t kMaxKnown = 256;

    void forgetIfOld()
    {
        if (age.isValid() && age.elapsed() < kForgetAfterMs && known.size() < kMaxKnown)
            return;
        active.reset();
        for (auto& [window, info] : known)
            info = KnownWindow{{}, {}, {}, info.watched};
        if (known.size() >= kMaxKnown)
            known.clear();
        age.start();
    }

    KnownWindow& watch(xcb_window_t window, uint32_t mask)
    {
        KnownWindow& info = known[window];
        if ((info.watched & mask) != mask) {
            info.watched |= mask;
            // A window that has gone answers with an error, taken here rather than by Qt.
            std::free(xcb_request_check(connection,
                                        xcb_change_window_attributes_checked(
                                            connection, window, XCB_CW_EVENT_MASK, &info.watched)));
        }
        return info;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == root) {
                if (e->atom == activeWindow) {
                    active.reset();
                    onChange();
                }
                break;
            }
            const bool title = e->atom == XCB_ATOM_WM_NAME || e->atom == netWmName;
            if (!title && e->atom != XCB_ATOM_WM_TRANSIENT_FOR)
                break;
            auto it = known.find(e->window);
            if (it != known.end()) {
                if (title)
                    it->second.title.reset();
                else
                    it->second.transientFor.reset();
                onChange();
            } else if (ownWindow(e->window)) {
                // Our own windows are read from Qt, but their changes come this way too.
                onChange();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            auto it = known.find(e->window);
            if (it != known.end()) {
                it->second.alive = false;
                onChange();
            }
            break;
        }
        default:
            break;
        }
        return false; // Qt handles its own windows' events as ever
    }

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
        if (!reply || reply->format != 32)
            return 0;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    bool exists(xcb_window_t window) const
    {
        xcb_generic_error_t* error = nullptr;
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
        if (Xutf8TextPropertyToTextList(display, &property, &list, &count) < Success || !list)
            return QString::fromLatin1(bytes, length);
        const QString result = count > 0 ? QString::fromUtf8(list[0]) : QString();
        XFreeStringList(list);
        return result;
    }
};

struct DesktopWindows::Watchers
{
    struct Watcher
    {
        QPointer<QObject> receiver;
        std::function<void()> changed;
    };
    std::vector<Watcher> list;
    // A burst of events (the active window goes to 0, then to the next one) makes one call.
    QTimer notify;
    // Without X11: the focus window and its owners, whose titles are followed.
    QMetaObject::Connection focus;
    std::vector<QMetaObject::Connection> titles;

    void run()
    {
        std::erase_if(list, [](const Watcher& w) { return w.receiver.isNull(); });
        const std::vector<Watcher> now = list;
        for (const Watcher& w : now)
            if (w.receiver)
                w.changed();
    }

    void followTitles(QWindow* window, const std::function<void()>& changed)
    {
        for (const QMetaObject::Connection& c : titles)
            QObject::disconnect(c);
        titles.clear();
        for (int depth = 0; window && depth < 16; ++depth, window = window->transientParent())
            titles.push_back(QObject::connect(window, &QWindow::windowTitleChanged, &notify,
                                              [changed] { changed(); }));
    }
};

namespace {

constexpr int kAtoms = 4;
const char* const kAtomNames[kAtoms] = {"_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
                                        "COMPOUND_TEXT"};

} // namespace

struct DesktopWindows::Requests
{
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_intern_atom_cookie_t atoms[kAtoms];
    xcb_get_window_attributes_cookie_t rootAttributes;

    explicit Requests(xcb_connection_t* c) : connection(c)
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        for (int i = 0; i < kAtoms; ++i)
            atoms[i] = xcb_intern_atom(c, 0, std::strlen(kAtomNames[i]), kAtomNames[i]);
        rootAttributes = xcb_get_window_attributes(c, root);
        xcb_flush(c);
    }
};

DesktopWindows::DesktopWindows() = default;

DesktopWindows::~DesktopWindows()
{
    // Answers never read are dropped, not kept by xcb until the connection closes.
    if (m_requests) {
        for (const xcb_intern_atom_cookie_t cookie : m_requests->atoms)
            xcb_discard_reply(m_requests->connection, cookie.sequence);
        xcb_discard_reply(m_requests->connection, m_requests->rootAttributes.sequence);
    }
}

void DesktopWindows::prepare()
{
    if (m_probed || m_requests)
        return;
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (native && native->connection())
        m_requests = std::make_unique<Requests>(native->connection());
}

void DesktopWindows::changed()
{
    if (m_watchers && !m_watchers->notify.isActive())
        m_watchers->notify.start();
}

void DesktopWindows::watch(QObject* receiver, std::function<void()> changed)
{
    if (!m_watchers) {
        m_watchers = std::make_unique<Watchers>();
        m_watchers->notify.setSingleShot(true);
        m_watchers->notify.setInterval(0);
        QObject::connect(&m_watchers->notify, &QTimer::timeout, &m_watchers->notify,
                         [w = m_watchers.get()] { w->run(); });
        if (!x11() && qGuiApp) {
            Watchers* w = m_watchers.get();
            const auto notify = [this] { this->changed(); };
            m_watchers->focus = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged,
                                                 &m_watchers->notify, [w, notify](QWindow* focus) {
                                                     w->followTitles(focus, notify);
                                                     notify();
                                                 });
            w->followTitles(QGuiApplication::focusWindow(), notify);
        }
    }
    m_watchers->list.push_back({receiver, std::move(changed)});
}

DesktopWindows::X11* DesktopWindows::x11()
{
    if (m_probed)
        return m_x11.get();
    m_probed = true;
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native || !native->connection())
        return nullptr;
    auto x = std::make_unique<X11>();
    x->onChange = [this] { changed(); };
    x->connection = native->connection();
    x->display = native->display();
    // Asked for here unless they were asked for earlier.
    const std::unique_ptr<Requests> requests =
        m_requests ? std::move(m_requests) : std::make_unique<Requests>(x->connection);
    x->root = requests->root;
    xcb_atom_t* atoms[kAtoms] = {&x->activeWindow, &x->netWmName, &x->utf8String, &x->compoundText};
    for (int i = 0; i < kAtoms; ++i) {
        auto* reply = xcb_intern_atom_reply(x->connection, requests->atoms[i], nullptr);
        *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    // Changes of the active window arrive as property events of the root window.
    auto* attributes =
        xcb_get_window_attributes_reply(x->connection, requests->rootAttributes, nullptr);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x->connection, x->root, XCB_CW_EVENT_MASK, &mask);
    }
    std::free(attributes);
    qApp->installNativeEventFilter(x.get());
    x->age.start();
    m_x11 = std::move(x);
    return m_x11.get();
}

WindowHandle DesktopWindows::activeWindow()
{
    if (X11* x = x11()) {
        x->forgetIfOld();
        if (!x->active)
            x->active = x->windowProperty(x->root, x->activeWindow);
        return *x->active;
    }
    const QWidget* active = QApplication::activeWindow();
    return active ? active->internalWinId() : 0;
}

WindowHandle DesktopWindows::parentWindow(WindowHandle window)
{
    if (!window)
        return 0;
    if (const QWidget* own = ownWindow(window)) {
        const QWindow* owner =
            own->windowHandle() ? own->windowHandle()->transientParent() : nullptr;
        if (!owner && own->parentWidget())
            owner = own->parentWidget()->window()->windowHandle();
        return owner ? owner->winId() : 0;
    }
    X11* x = x11();
    if (!x)
        return 0;
    const auto w = static_cast<xcb_window_t>(window);
    KnownWindow& info = x->watch(w, XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (!info.transientFor)
        info.transientFor = x->windowProperty(w, XCB_ATOM_WM_TRANSIENT_FOR);
    const xcb_window_t parent = *info.transientFor;
    // Transient for the root means transient for the whole group: the window is then its own
    // top level. An owner that has gone leaves the window at the top as well.
    if (!parent || parent == w || parent == x->root)
        return 0;
    if (ownWindow(parent))
        return parent;
    KnownWindow& owner =
        x->watch(parent, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (!owner.alive)
        owner.alive = x->exists(parent);
    return *owner.alive ? parent : 0;
}

QString DesktopWindows::windowText(WindowHandle window)
{
    if (const QWidget* own = ownWindow(window))
        return own->windowTitle();
    X11* x = x11();
    if (!x || !window)
        return {};
    const auto w = static_cast<xcb_window_t>(window);
    KnownWindow& info = x->watch(w, XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (!info.title) {
        if (const PropertyReply name = x->property(w, x->netWmName, x->utf8String, kTitleLongs))
            info.title =
                QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                  xcb_get_property_value_length(name.get()));
        else if (const PropertyReply oldName =
                     x->property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, kTitleLongs))
            info.title = x->text(oldName.get());
        else
            info.title = QString();
    }
    return *info.title;
}

} // namespace kestrel
