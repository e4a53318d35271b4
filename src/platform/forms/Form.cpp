#include "platform/forms/Form.h"

#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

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

} // namespace

Form::Form(Platform& platform, const QString& formName)
    : QWidget(nullptr), m_platform(platform), m_tppX(platform.twipsPerPixelX()),
      m_tppY(platform.twipsPerPixelY()), m_client(new QWidget(this))
{
    setObjectName(formName);
    m_client->setObjectName(formName + QStringLiteral(".client"));
    m_client->setAutoFillBackground(true);
    m_client->setMouseTracking(true);
    setBackColor(m_backColor);
    setWindowStyle(BorderStyle::Sizable, true, true, true, true);
}

Form::~Form() = default;

void Form::setWindowStyle(BorderStyle border, bool captionBar, bool controlBox, bool minButton,
                          bool maxButton)
{
    m_border = border;
    m_captionBar = captionBar && border != BorderStyle::None;
    Qt::WindowFlags flags = Qt::Window | (windowFlags() & Qt::WindowStaysOnTopHint);
    if (!m_captionBar) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (controlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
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

bool Form::drawsOwnBorder() const
{
    return m_border != BorderStyle::None && !m_captionBar;
}

QMargins Form::nonClientMargins() const
{
    if (!m_captionBar)
        return {};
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
    const int x = toPixelsX(Left()), y = toPixelsY(Top());
    const int w = std::max(1, toPixelsX(Width())), h = std::max(1, toPixelsY(Height()));
    const bool fixed = m_border != BorderStyle::Sizable;
    if (!m_captionBar) {
        const int b = drawsOwnBorder() ? 1 : 0;
        if (fixed)
            setFixedSize(w, h);
        setGeometry(x, y, w, h);
        m_client->setGeometry(b, b, std::max(1, w - 2 * b), std::max(1, h - 2 * b));
        return;
    }
    const QMargins m = nonClientMargins();
    const int cw = std::max(1, w - m.left() - m.right());
    const int ch = std::max(1, h - m.top() - m.bottom());
    if (fixed)
        setFixedSize(cw, ch);
    else
        resize(cw, ch);
    move(x, y);
    m_client->setGeometry(0, 0, cw, ch);
}

Control* Form::control(const QString& controlName) const
{
    for (Control* c : m_controls)
        if (c->controlName().compare(controlName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void Form::attach(Control* c, const QString& name, int index, const QRectF& twips)
{
    c->m_form = this;
    c->m_name = name;
    c->m_index = index;
    c->object()->setObjectName(c->controlName());
    m_controls.push_back(c);
    if (QWidget* w = c->widget()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            connect(button, &QAbstractButton::clicked, this, [c] {
                if (c->onClick)
                    c->onClick();
            });
        }
        c->updateAccessibleName(c->m_caption);
    }
    c->Move(twips.x(), twips.y(), twips.width(), twips.height());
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

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    Control* c = nullptr;
    if (w) {
        for (Control* candidate : m_controls) {
            if (candidate->widget() == w) {
                c = candidate;
                break;
            }
        }
    }
    if (!c)
        return QWidget::eventFilter(watched, event);
    if (isFromInnerControl(w, event))
        return QWidget::eventFilter(watched, event);

    auto twipsOf = [this](const QPointF& p) {
        return std::pair<double, double>(p.x() * m_tppX, p.y() * m_tppY);
    };
    switch (event->type()) {
    case QEvent::MouseMove:
        if (c->onMouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            auto [x, y] = twipsOf(me->position());
            c->onMouseMove(mouseButtonCode(me->buttons()), shiftCode(me->modifiers()), x, y);
        }
        break;
    case QEvent::MouseButtonPress:
        if (c->onMouseDown) {
            auto* me = static_cast<QMouseEvent*>(event);
            auto [x, y] = twipsOf(me->position());
            c->onMouseDown(mouseButtonCode(me->button()), shiftCode(me->modifiers()), x, y);
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (c->onMouseUp) {
            auto [x, y] = twipsOf(me->position());
            c->onMouseUp(mouseButtonCode(me->button()), shiftCode(me->modifiers()), x, y);
        }
        // Buttons report their clicks themselves; other controls click on a left release inside.
        if (!qobject_cast<QAbstractButton*>(w) && me->button() == Qt::LeftButton && c->onClick &&
            w->rect().contains(me->position().toPoint()))
            c->onClick();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (c->onDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            c->onDblClick();
        break;
    case QEvent::KeyPress:
        if (m_keyPreview) {
            auto* ke = static_cast<QKeyEvent*>(event);
            m_previewedKey = ke;
            Form_KeyDown(keyCode(ke->key()), shiftCode(ke->modifiers()));
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Form::isFromInnerControl(QWidget* w, QEvent* event) const
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return false;
    }
    // A mouse event that a control inside this one leaves unhandled is passed up to it; it
    // belongs to the control under the pointer alone.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (QWidget* inner = w->childAt(at); inner && inner != w; inner = inner->parentWidget()) {
        for (Control* candidate : m_controls)
            if (candidate->widget() == inner)
                return true;
    }
    return false;
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // A key a control did not take comes up to the form; it was seen already when previewed.
    if (event != m_previewedKey)
        Form_KeyDown(keyCode(event->key()), shiftCode(event->modifiers()));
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
    show();
    raise();
    activateWindow();
    if (self && !m_unloaded)
        loop.exec(QEventLoop::DialogExec);
    // The window that opened the modal one becomes the program's active window again.
    if (auto* opener = qobject_cast<Form*>(previous.data()); opener && !opener->isUnloaded()) {
        opener->activateWindow();
        opener->becomeActive();
    }
}

void Form::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_active = false;
    for (Control* c : m_controls)
        if (c->kind() == Control::Kind::Timer)
            static_cast<Timer*>(c)->setEnabled(false);
    hide();
    emit unloaded();
    deleteLater();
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
            // old toolkit; switching to another program and back is not a new activation.
            QWidget* now = QApplication::activeWindow();
            if (now && now != this)
                m_active = false;
        }
    }
    QWidget::changeEvent(event);
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The first showing activates the form even where no window manager hands out focus.
        QTimer::singleShot(0, this, [this] { becomeActive(); });
    }
}

void Form::closeEvent(QCloseEvent* event)
{
    event->accept();
    unload();
}

void Form::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!drawsOwnBorder())
        return;
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace kestrel::forms
