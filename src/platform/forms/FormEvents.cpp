#include "platform/forms/Form.h"
#include "platform/forms/Keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

// How the events of a form's widgets reach its event procedures: the mouse, the keys (with the
// key preview, the default and the cancel button), the focus, and the form's activation.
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

} // namespace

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

} // namespace kestrel::forms
