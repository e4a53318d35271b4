#include "platform/forms/Form.h"

#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Menus.h"
#include "platform/forms/ThreeD.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrel::forms {

namespace {

int mouseButtonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= LeftButton;
    if (buttons & Qt::RightButton)
        code |= RightButton;
    if (buttons & Qt::MiddleButton)
        code |= MiddleButton;
    return code;
}

bool isMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
           type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

// The character a key press types, as KeyPress reports it; 0 for keys that type none
// (arrows, function keys, Delete).
int charCode(const QKeyEvent* event)
{
    if (!event->text().isEmpty()) {
        const int code = event->text().at(0).unicode();
        return code == 0x7F ? 0 : code;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        return 0;
    }
}

// The key that types a character, for a key press whose character a handler replaced.
int qtKeyFor(int code)
{
    switch (code) {
    case 8:
        return Qt::Key_Backspace;
    case 9:
        return Qt::Key_Tab;
    case 13:
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    case ' ':
        return Qt::Key_Space;
    default:
        break;
    }
    if (code >= 'a' && code <= 'z')
        return Qt::Key_A + (code - 'a');
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    return Qt::Key_unknown;
}

bool isCommandButton(const Control* c)
{
    return c &&
           (c->kind() == Control::Kind::CommandButton || c->kind() == Control::Kind::Command3D);
}

const QColor kActiveCaption(0, 0, 128);
const QColor kInactiveCaption(128, 128, 128);
const QColor kInactiveCaptionText(192, 192, 192);
constexpr int kThickFrame = 4;
constexpr int kResizeGrip = 6;

} // namespace

Form::Form(Platform& platform, const QString& formName)
    : QWidget(nullptr), m_platform(platform), m_tppX(platform.twipsPerPixelX()),
      m_tppY(platform.twipsPerPixelY()), m_client(new QWidget(this))
{
    setObjectName(formName);
    // The old toolkit's face for every control that names none; the windows were laid out for
    // it, so they look the same whatever face the desktop prefers.
    setFont(makeFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    m_client->setObjectName(formName + QStringLiteral(".client"));
    m_client->setAutoFillBackground(true);
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    setBackColor(m_backColor);
    setWindowStyle(BorderStyle::Sizable, true, true, true, true);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &Form::endOfProgram);
}

Form::~Form() = default;

void Form::setWindowStyle(BorderStyle border, bool captionBar, bool controlBox, bool minButton,
                          bool maxButton)
{
    m_border = border;
    m_captionBar = captionBar && border != BorderStyle::None;
    m_controlBox = controlBox;
    Qt::WindowFlags flags = Qt::Window | (windowFlags() & Qt::WindowStaysOnTopHint);
    if (!m_captionBar || !m_controlBox) {
        // Qt then asks the window manager for no decoration at all (the Motif hints'
        // decorations are 0), and the frame is ours.
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        if (minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
    // The cursor shows the resize edges of a sizable frame of our own.
    setMouseTracking(drawsOwnFrame());
    applyGeometry();
}

void Form::setBackColor(const QColor& color)
{
    m_backColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    m_client->setPalette(pal);
}

void Form::setForeColor(const QColor& color)
{
    m_foreColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

int Form::toPixelsX(double twips) const
{
    return static_cast<int>(std::lround(twips / m_tppX));
}

int Form::toPixelsY(double twips) const
{
    return static_cast<int>(std::lround(twips / m_tppY));
}

double Form::ScaleWidth() const
{
    return m_client->width() * m_tppX;
}

double Form::ScaleHeight() const
{
    return m_client->height() * m_tppY;
}

void Form::Move(double left, double top, double width, double height)
{
    m_rect = QRectF(left, top, std::max(0.0, width), std::max(0.0, height));
    applyGeometry();
}

bool Form::drawsOwnFrame() const
{
    return m_border != BorderStyle::None && !(m_captionBar && m_controlBox);
}

int Form::ownBorderWidth() const
{
    if (!drawsOwnFrame())
        return 0;
    if (!m_captionBar || m_border == BorderStyle::FixedSingle)
        return 1;
    return kThickFrame;
}

QRect Form::ownCaptionRect() const
{
    if (!drawsOwnCaption())
        return {};
    const int b = ownBorderWidth();
    return QRect(b, b, std::max(0, width() - 2 * b), m_platform.captionHeight());
}

QMargins Form::nonClientMargins() const
{
    if (!m_captionBar || !m_controlBox) {
        const int b = ownBorderWidth();
        const int caption = drawsOwnCaption() ? m_platform.captionHeight() : 0;
        return QMargins(b, b + caption, b, b);
    }
    if (isVisible() && frameGeometry() != geometry()) {
        const QRect f = frameGeometry(), g = geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    }
    const int frame = m_border == BorderStyle::FixedSingle ? 1 : 4;
    return QMargins(frame, frame + m_platform.captionHeight(), frame, frame);
}

void Form::applyGeometry()
{
    if (m_rect.isNull())
        return;
    m_applyingGeometry = true;
    const int x = toPixelsX(Left()), y = toPixelsY(Top());
    const int w = std::max(1, toPixelsX(Width())), h = std::max(1, toPixelsY(Height()));
    const bool fixed = m_border != BorderStyle::Sizable;
    const bool ownFrame = !m_captionBar || !m_controlBox;
    const QMargins m = ownFrame ? QMargins() : nonClientMargins();
    const int ww = std::max(1, w - m.left() - m.right());
    const int wh = std::max(1, h - m.top() - m.bottom());
    if (fixed) {
        setFixedSize(ww, wh);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(ww, wh);
    }
    if (ownFrame)
        setGeometry(x, y, ww, wh);
    else
        move(x, y);
    layoutInside(ownFrame ? QRect(0, 0, ww, wh).marginsRemoved(nonClientMargins())
                          : QRect(0, 0, ww, wh));
    m_applyingGeometry = false;
}

void Form::layoutInside(const QRect& inner)
{
    QRect r = inner;
    if (m_menuBar && !m_menuBar->isHidden()) {
        const int h = m_menuBar->sizeHint().height();
        m_menuBar->setGeometry(r.x(), r.y(), r.width(), h);
        r.setTop(r.top() + h);
    }
    m_client->setGeometry(r.x(), r.y(), std::max(1, r.width()), std::max(1, r.height()));
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_applyingGeometry)
        return;
    const bool ownFrame = !m_captionBar || !m_controlBox;
    layoutInside(ownFrame ? rect().marginsRemoved(nonClientMargins()) : rect());
    // A sizable window the user resized has the new size.
    if (m_border == BorderStyle::Sizable && !m_rect.isNull()) {
        const QMargins m = ownFrame ? QMargins() : nonClientMargins();
        const int w = width() + m.left() + m.right(), h = height() + m.top() + m.bottom();
        if (w != toPixelsX(Width()) || h != toPixelsY(Height()))
            m_rect.setSize(QSizeF(w * m_tppX, h * m_tppY));
    }
}

Control* Form::control(const QString& controlName) const
{
    for (Control* c : m_controls)
        if (c->controlName().compare(controlName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

Control* Form::controlOf(const QWidget* widget) const
{
    return widget ? m_byWidget.value(widget, nullptr) : nullptr;
}

void Form::attach(Control* c, const QString& name, int index, const QRectF& twips)
{
    c->m_form = this;
    c->m_name = name;
    c->m_index = index;
    c->object()->setObjectName(c->controlName());
    m_controls.push_back(c);
    if (c->hasTabIndex())
        m_tabOrder.push_back(c);
    if (QWidget* w = c->widget()) {
        m_byWidget.insert(w, c);
        w->setMouseTracking(true);
        watch(w);
        if (isCommandButton(c)) {
            connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this,
                    [c] { c->raiseClick(); });
        }
        c->updateAccessibleName(c->m_caption);
    }
    c->attached();
    c->Move(twips.x(), twips.y(), twips.width(), twips.height());
}

void Form::watch(QWidget* widget)
{
    // The widgets a control is made of report to the form too (a list's viewport, a combo
    // box's edit field), and so do the ones it makes later.
    widget->installEventFilter(this);
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            watch(w);
}

Timer* Form::addTimer(const QString& name, int intervalMs, bool enabled)
{
    auto* t = new Timer(this);
    t->setEnabled(false);
    attach(t, name, -1, {});
    t->setInterval(intervalMs);
    t->setEnabled(enabled);
    return t;
}

Menu* Form::addMenu(const QString& name, int index, const QString& caption, Menu* parent)
{
    auto* m = new Menu(this);
    attach(m, name, index, {});
    m->setCaption(caption);
    if (parent) {
        parent->addItem(m);
        return m;
    }
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setObjectName(formName() + QStringLiteral(".menuBar"));
        m_menuBar->setPalette(menuPalette(m_menuBar->palette()));
        m_menuBar->hide();
    }
    m_menuBar->addAction(m->action());
    connect(m, &Menu::visibilityChanged, this, &Form::updateMenuBar);
    updateMenuBar();
    return m;
}

void Form::updateMenuBar()
{
    if (!m_menuBar)
        return;
    const auto actions = m_menuBar->actions();
    const bool any = std::any_of(actions.begin(), actions.end(),
                                 [](const QAction* a) { return a->isVisible(); });
    if (any == !m_menuBar->isHidden())
        return;
    m_menuBar->setVisible(any);
    applyGeometry();
}

void Form::PopupMenu(Menu* menu)
{
    popupAt(menu, QCursor::pos());
}

void Form::PopupMenu(Menu* menu, double x, double y)
{
    popupAt(menu, m_client->mapToGlobal(QPoint(toPixelsX(x), toPixelsY(y))));
}

void Form::popupAt(Menu* menu, const QPoint& globalPos)
{
    // The menu may belong to another form (a hidden one that only carries it); it is shown
    // over this one. The menu's own Click runs first, as it opens.
    QMenu* popup = menu ? menu->subMenu() : nullptr;
    if (!popup || menu->m_popupOpen)
        return;
    QPointer<Menu> guard(menu);
    menu->m_popupOpen = true;
    menu->m_popupChoice = nullptr;
    popup->exec(globalPos);
    if (!guard)
        return;
    menu->m_popupOpen = false;
    // Every way of choosing an item triggers it, which notes it here.
    if (Menu* item = std::exchange(menu->m_popupChoice, nullptr))
        item->chosen();
}

void Form::setDefaultButton(Control* button)
{
    if (auto* old =
            m_defaultButton ? qobject_cast<QPushButton*>(m_defaultButton->widget()) : nullptr)
        old->setDefault(false);
    m_defaultButton = button;
    // A plain command button shows that it is the default with a heavier border.
    if (auto* b = button ? qobject_cast<QPushButton*>(button->widget()) : nullptr)
        b->setDefault(true);
}

void Form::setCancelButton(Control* button)
{
    m_cancelButton = button;
}

int Form::tabIndexOf(const Control* control) const
{
    auto it = std::find(m_tabOrder.begin(), m_tabOrder.end(), control);
    return it == m_tabOrder.end() ? -1 : static_cast<int>(it - m_tabOrder.begin());
}

void Form::moveInTabOrder(Control* control, int index)
{
    auto it = std::find(m_tabOrder.begin(), m_tabOrder.end(), control);
    if (it == m_tabOrder.end())
        return;
    m_tabOrder.erase(it);
    index = std::clamp(index, 0, static_cast<int>(m_tabOrder.size()));
    m_tabOrder.insert(m_tabOrder.begin() + index, control);
}

Control* Form::firstTabTarget() const
{
    for (Control* c : m_tabOrder)
        if (c->isTabTarget())
            return c;
    return nullptr;
}

bool Form::focusNextPrevChild(bool next)
{
    Control* current = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && w != this && !current;
         w = w->parentWidget())
        current = controlOf(w);
    const int n = static_cast<int>(m_tabOrder.size());
    if (n == 0)
        return false;
    const int start = current ? tabIndexOf(current) : (next ? -1 : n);
    for (int step = 1; step <= n; ++step) {
        const int i = ((start + (next ? step : -step)) % n + n) % n;
        Control* c = m_tabOrder[static_cast<std::size_t>(i)];
        if (c == current)
            break;
        if (c->isTabTarget()) {
            c->widget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Nothing else can take the focus: it stays where it is.
    return true;
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ChildAdded) {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child && !child->isWindow())
            watch(child);
        return QWidget::eventFilter(watched, event);
    }
    if (w == m_client)
        return handleClientMouse(event) || QWidget::eventFilter(watched, event);

    Control* c = nullptr;
    for (QWidget* p = w; p && p != this && !c; p = p->parentWidget())
        c = controlOf(p);
    if (!c)
        return QWidget::eventFilter(watched, event);
    QWidget* cw = c->widget();

    if (isMouseEvent(event->type())) {
        if (isFromInnerWidget(w, event))
            return QWidget::eventFilter(watched, event);
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF at = w == cw ? me->position() : w->mapTo(cw, me->position());
        const double x = at.x() * m_tppX, y = at.y() * m_tppY;
        const int shift = shiftCode(me->modifiers());
        switch (event->type()) {
        case QEvent::MouseMove:
            if (c->onMouseMove)
                c->onMouseMove(mouseButtonCode(me->buttons()), shift, x, y);
            break;
        case QEvent::MouseButtonPress:
            if (c->onMouseDown)
                c->onMouseDown(mouseButtonCode(me->button()), shift, x, y);
            break;
        case QEvent::MouseButtonRelease:
            if (c->onMouseUp)
                c->onMouseUp(mouseButtonCode(me->button()), shift, x, y);
            if (c->clicksOnRelease() && me->button() == Qt::LeftButton &&
                cw->rect().contains(at.toPoint()))
                c->raiseClick();
            break;
        case QEvent::MouseButtonDblClick:
            if (c->onDblClick && me->button() == Qt::LeftButton)
                c->onDblClick();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys reach the widget with the focus first; what it leaves comes up to its parents.
        if (w == QApplication::focusWidget() && handleKey(w, c, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        handleFocus(c, event);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Form::isFromInnerWidget(QWidget* w, QEvent* event) const
{
    // A mouse event that a widget inside this one leaves unhandled is passed up to it; it
    // belongs to the widget under the pointer alone.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (QWidget* inner = w->childAt(at); inner && inner != w; inner = inner->parentWidget())
        if (inner->isVisible() && !inner->testAttribute(Qt::WA_TransparentForMouseEvents))
            return true;
    return false;
}

bool Form::handleClientMouse(QEvent* event)
{
    if (!isMouseEvent(event->type()))
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (m_client->childAt(me->position().toPoint()))
        return false;
    const double x = me->position().x() * m_tppX, y = me->position().y() * m_tppY;
    const int shift = shiftCode(me->modifiers());
    switch (event->type()) {
    case QEvent::MouseMove:
        Form_MouseMove(mouseButtonCode(me->buttons()), shift, x, y);
        break;
    case QEvent::MouseButtonPress:
        Form_MouseDown(mouseButtonCode(me->button()), shift, x, y);
        break;
    case QEvent::MouseButtonRelease:
        Form_MouseUp(mouseButtonCode(me->button()), shift, x, y);
        if (me->button() == Qt::LeftButton && m_client->rect().contains(me->position().toPoint()))
            Form_Click();
        break;
    case QEvent::MouseButtonDblClick:
        if (me->button() == Qt::LeftButton)
            Form_DblClick();
        break;
    default:
        break;
    }
    return false;
}

bool Form::handleKey(QWidget* w, Control* c, QKeyEvent* event)
{
    if (m_replayingKey)
        return false;
    const int shift = shiftCode(event->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        if (!event->isAutoRepeat() && c->onKeyUp) {
            int code = keyCode(event->key());
            c->onKeyUp(code, shift);
        }
        return false;
    }
    const int key = event->key();
    if (m_keyPreview) {
        m_previewedKey = event;
        Form_KeyDown(keyCode(key), shift);
    }
    // Tab and Shift+Tab move the focus (focusNextPrevChild); they are no key of the control.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (c->onKeyDown) {
        const int original = keyCode(key);
        int code = original;
        c->onKeyDown(code, shift);
        if (code == 0 && original != 0)
            return true;
    }
    if (pressDefaultOrCancel(key, c))
        return true;
    const int typed = charCode(event);
    if (typed == 0)
        return false;
    int ascii = typed;
    if (m_keyPreview)
        Form_KeyPress(ascii);
    if (ascii != 0 && c->onKeyPress)
        c->onKeyPress(ascii);
    if (ascii == typed)
        return false;
    if (ascii != 0) {
        // The control gets the character the handler put in the place of the typed one.
        QKeyEvent replaced(QEvent::KeyPress, qtKeyFor(ascii), Qt::NoModifier,
                           QString(QChar(static_cast<char16_t>(ascii))), event->isAutoRepeat());
        m_replayingKey = true;
        QCoreApplication::sendEvent(w, &replaced);
        m_replayingKey = false;
    }
    return true;
}

bool Form::pressDefaultOrCancel(int key, Control* focused)
{
    Control* target = nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        target = isCommandButton(focused) ? focused : m_defaultButton;
    else if (key == Qt::Key_Escape)
        target = m_cancelButton;
    if (!target || !target->widget() || !target->widget()->isVisibleTo(this) ||
        !target->widget()->isEnabled())
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(target->widget()))
        button->click();
    return true;
}

void Form::handleFocus(Control* c, QEvent* event)
{
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (event->type() == QEvent::FocusIn) {
        if (c == m_focused)
            return;
        // A control that lost the focus while the window was inactive hears of it now.
        if (Control* old = std::exchange(m_focused, c); old && old->onLostFocus)
            old->onLostFocus();
        if (c->onGotFocus)
            c->onGotFocus();
        return;
    }
    // Leaving the window for another one, or for a popup, keeps the focus where it is.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || c != m_focused)
        return;
    m_focused = nullptr;
    if (c->onLostFocus)
        c->onLostFocus();
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // A key a control did not take comes up to the form; it was seen already when previewed.
    const bool fromControl = event == m_previewedKey;
    if (!fromControl) {
        Form_KeyDown(keyCode(event->key()), shiftCode(event->modifiers()));
        if (pressDefaultOrCancel(event->key(), nullptr)) {
            m_previewedKey = nullptr;
            return;
        }
    }
    m_previewedKey = nullptr;
    QWidget::keyPressEvent(event);
}

void Form::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void Form::showModeless()
{
    load();
    if (m_unloaded)
        return;
    show();
    raise();
    activateWindow();
}

void Form::showModal()
{
    load();
    if (m_unloaded)
        return;
    QPointer<Form> self(this);
    QPointer<QWidget> previous = QApplication::activeWindow();
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &Form::unloaded, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    ++m_modalDepth;
    show();
    raise();
    activateWindow();
    if (self && !m_unloaded)
        loop.exec(QEventLoop::DialogExec);
    if (!self)
        return;
    --m_modalDepth;
    // Destroyed once the caller is back in the event loop, so it can read the window first.
    if (m_unloaded && m_modalDepth == 0)
        deleteLater();
    // The window that opened the modal one becomes the program's active window again.
    if (auto* opener = qobject_cast<Form*>(previous.data()); opener && !opener->isUnloaded()) {
        opener->activateWindow();
        opener->becomeActive();
    }
}

bool Form::unload()
{
    return runUnload(UnloadFromCode);
}

bool Form::runUnload(int mode)
{
    if (m_unloaded)
        return true;
    if (m_unloading)
        return false;
    m_unloading = true;
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel == 0 || mode == UnloadFromProgramEnd) {
        cancel = 0;
        Form_Unload(cancel);
    }
    m_unloading = false;
    if (cancel != 0 && mode != UnloadFromProgramEnd)
        return false;
    m_unloaded = true;
    m_active = false;
    for (Control* c : m_controls)
        if (c->kind() == Control::Kind::Timer)
            static_cast<Timer*>(c)->setEnabled(false);
    hide();
    emit unloaded();
    if (m_modalDepth == 0)
        deleteLater();
    // What the window's controls hold is freed once it is destroyed, soon after.
    m_platform.releaseFreedMemory();
    return true;
}

void Form::endOfProgram()
{
    if (m_loaded)
        runUnload(UnloadFromProgramEnd);
}

void Form::becomeActive()
{
    if (m_unloaded || m_active)
        return;
    m_active = true;
    Form_Activate();
}

void Form::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            becomeActive();
        } else {
            // Only another window of this program takes the active state away, as with the
            // old toolkit; switching to another program and back is not a new activation, nor
            // is answering a message box or a file dialog the program shows over the form.
            QWidget* now = QApplication::activeWindow();
            const bool ownDialog = now && now->isModal() && !qobject_cast<Form*>(now);
            if (now && now != this && m_active && !ownDialog) {
                m_active = false;
                Form_Deactivate();
            }
        }
        if (drawsOwnCaption())
            update(ownCaptionRect());
    } else if (event->type() == QEvent::WindowTitleChange && drawsOwnCaption()) {
        update(ownCaptionRect());
    }
    QWidget::changeEvent(event);
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The focus starts on the first control of the tab order that can take it.
        if (!controlOf(focusWidget()))
            if (Control* first = firstTabTarget())
                first->widget()->setFocus(Qt::TabFocusReason);
        // The first showing activates the form even where no window manager hands out focus.
        QTimer::singleShot(0, this, [this] { becomeActive(); });
    }
}

void Form::closeEvent(QCloseEvent* event)
{
    if (runUnload(UnloadFromControlMenu))
        event->accept();
    else
        event->ignore();
}

void Form::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!drawsOwnFrame())
        return;
    QPainter p(this);
    const QRect r = rect();
    if (ownBorderWidth() == 1) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        // The raised frame of the old desktop: a light and a dark edge, then the face.
        p.fillRect(r, QColor(192, 192, 192));
        drawBevel(p, r, Bevel::Raised, 2);
        p.setPen(Qt::black);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (!drawsOwnCaption())
        return;
    const QRect caption = ownCaptionRect();
    const bool active = isActiveWindow();
    p.fillRect(caption, active ? kActiveCaption : kInactiveCaption);
    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(active ? Qt::white : kInactiveCaptionText);
    const QRect text = caption.adjusted(4, 0, -4, 0);
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(font).elidedText(windowTitle(), Qt::ElideRight, text.width()));
}

Qt::Edges Form::resizeEdgesAt(const QPoint& pos) const
{
    if (!drawsOwnFrame() || m_border != BorderStyle::Sizable || ownBorderWidth() <= 1)
        return {};
    Qt::Edges edges;
    const int grip = std::max(kResizeGrip, ownBorderWidth());
    if (pos.x() < grip)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - grip)
        edges |= Qt::RightEdge;
    if (pos.y() < ownBorderWidth())
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - grip)
        edges |= Qt::BottomEdge;
    // Along the caption bar only the outer border resizes.
    if (ownCaptionRect().contains(pos) && (edges & (Qt::LeftEdge | Qt::RightEdge)) &&
        pos.x() >= ownBorderWidth() && pos.x() < width() - ownBorderWidth())
        edges &= ~(Qt::LeftEdge | Qt::RightEdge);
    return edges;
}

void Form::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !drawsOwnFrame()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    QWindow* window = windowHandle();
    // Under X11 the window follows a dragged caption or edge by itself: handing the drag to
    // the window manager loses it when the manager's pointer grab comes too late, as it does
    // on a busy machine, and a manager told that the window offers no functions of its own
    // (see the Motif hints) refuses it. Elsewhere (Wayland) only the compositor can move or
    // resize a window.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (const Qt::Edges edges = resizeEdgesAt(pos); edges && window) {
        if (x11 || !window->startSystemResize(edges)) {
            m_resizeEdges = edges;
            m_dragOffset = event->globalPosition().toPoint();
            m_resizeFrom = geometry();
        }
        return;
    }
    if (ownCaptionRect().contains(pos)) {
        if (x11 || !window || !window->startSystemMove()) {
            m_dragging = true;
            m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void Form::mouseMoveEvent(QMouseEvent* event)
{
    if (m_resizeEdges) {
        if (event->buttons() & Qt::LeftButton) {
            resizeByDrag(event->globalPosition().toPoint() - m_dragOffset);
            return;
        }
        m_resizeEdges = {};
    }
    if (m_dragging) {
        if (event->buttons() & Qt::LeftButton) {
            move(event->globalPosition().toPoint() - m_dragOffset);
            return;
        }
        m_dragging = false;
    }
    const Qt::Edges edges = resizeEdgesAt(event->position().toPoint());
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void Form::resizeByDrag(const QPoint& by)
{
    // The edges that were not dragged stay where they are; the window keeps room for its
    // frame and caption bar.
    const QMargins m = nonClientMargins();
    const int leastWidth = m.left() + m.right() + 1, leastHeight = m.top() + m.bottom() + 1;
    QRect g = m_resizeFrom;
    if (m_resizeEdges & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + by.x(), g.right() + 1 - leastWidth));
    if (m_resizeEdges & Qt::RightEdge)
        g.setRight(std::max(g.right() + by.x(), g.left() + leastWidth - 1));
    if (m_resizeEdges & Qt::TopEdge)
        g.setTop(std::min(g.top() + by.y(), g.bottom() + 1 - leastHeight));
    if (m_resizeEdges & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + by.y(), g.top() + leastHeight - 1));
    setGeometry(g);
}

void Form::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizeEdges && event->button() == Qt::LeftButton) {
        m_resizeEdges = {};
        return;
    }
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Form::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window with a caption bar can be moved by the user; Left and Top follow it, so that
    // a later change of its size leaves it where the user put it.
    if (m_applyingGeometry || !m_captionBar || !isVisible() || m_rect.isNull())
        return;
    const QPoint at = frameGeometry().topLeft();
    if (at.x() != toPixelsX(Left()) || at.y() != toPixelsY(Top()))
        m_rect.moveTopLeft(QPointF(at.x() * m_tppX, at.y() * m_tppY));
}

} // namespace kestrel::forms
