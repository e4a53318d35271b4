#include "platform/forms/Form.h"

#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Menus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrel::forms {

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

bool Form::isCommandButton(const Control* c)
{
    return c &&
           (c->kind() == Control::Kind::CommandButton || c->kind() == Control::Kind::Command3D);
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

} // namespace kestrel::forms
