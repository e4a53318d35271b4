/*
 * Carries out what controls share: placing the widget, tab order, focus, visibility and the
 * accessible name. Twips stay the stored truth; each move works out the pixels from them through
 * the form's scale and the container's origin. Tab places are asked of the form, and visible and
 * enabled states of the widget, so there is no copy here that could fall behind.
 */
#include "platform/forms/Control.h"

#include "platform/forms/Form.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kestrel::forms {

QString Control::controlName() const
{
    return m_index >= 0 ? QStringLiteral("%1(%2)").arg(m_name).arg(m_index) : m_name;
}

void Control::Move(double left, double top, double width, double height)
{
    m_rect = QRectF(left, top, std::max(0.0, width), std::max(0.0, height));
    applyGeometry();
}

void Control::applyGeometry()
{
    QWidget* w = widget();
    if (!w || !m_form)
        return;
    // A line is as thin as one pixel, never invisible.
    const int least = m_kind == Kind::Line ? 1 : 0;
    QPoint origin;
    if (const Control* container = m_form->controlOf(w->parentWidget()))
        origin = container->childOrigin();
    const QRect geometry(
        origin.x() + m_form->toPixelsX(Left()), origin.y() + m_form->toPixelsY(Top()),
        std::max(least, m_form->toPixelsX(Width())), std::max(least, m_form->toPixelsY(Height())));
    // Setting the same geometry again would still make Qt work out anew what the window's
    // opaque controls cover, at the next repaint (an auto-sized label gets its size on every
    // caption).
    if (w->geometry() != geometry || !w->testAttribute(Qt::WA_Resized))
        w->setGeometry(geometry);
}

bool Control::hasTabIndex() const
{
    switch (m_kind) {
    case Kind::Image:
    case Kind::Line:
    case Kind::Shape:
    case Kind::Timer:
    case Kind::Menu:
        return false;
    default:
        return true;
    }
}

int Control::TabIndex() const
{
    return m_form ? m_form->tabIndexOf(this) : -1;
}

void Control::setTabIndex(int index)
{
    if (m_form && hasTabIndex())
        m_form->moveInTabOrder(this, index);
}

bool Control::isTabTarget() const
{
    const QWidget* w = widget();
    if (!w || !m_form || !m_tabStop || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    // isVisibleTo asks about the form, not the screen, so this can hold before the form is shown.
    return w->isVisibleTo(m_form) && w->isEnabled() && takesTabNow();
}

void Control::SetFocus()
{
    QWidget* w = widget();
    if (w && m_form && w->isVisibleTo(m_form) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::OtherFocusReason);
}

bool Control::Visible() const
{
    const QWidget* w = widget();
    // isHidden is the widget's own flag: a control on a hidden container still counts as visible,
    // while isEnabled below also turns false with a disabled container.
    return w && !w->isHidden();
}

void Control::setVisible(bool visible)
{
    if (QWidget* w = widget())
        w->setVisible(visible);
}

bool Control::Enabled() const
{
    const QWidget* w = widget();
    return w && w->isEnabled();
}

void Control::setEnabled(bool enabled)
{
    if (QWidget* w = widget())
        w->setEnabled(enabled);
}

void Control::setDescription(const QString& description)
{
    m_description = description;
    updateAccessibleName(m_caption);
}

void Control::updateAccessibleName(const QString& caption)
{
    // Kept so that a later setDescription can still tell whether a caption takes precedence.
    m_caption = caption;
    if (QWidget* w = widget())
        w->setAccessibleName(caption.isEmpty() ? m_description : caption);
}

} // namespace kestrel::forms
