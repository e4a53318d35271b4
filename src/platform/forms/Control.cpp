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
    w->setGeometry(m_form->toPixelsX(Left()), m_form->toPixelsY(Top()),
                   std::max(least, m_form->toPixelsX(Width())),
                   std::max(least, m_form->toPixelsY(Height())));
}

bool Control::Visible() const
{
    const QWidget* w = const_cast<Control*>(this)->widget();
    return w && !w->isHidden();
}

void Control::setVisible(bool visible)
{
    if (QWidget* w = widget())
        w->setVisible(visible);
}

bool Control::Enabled() const
{
    const QWidget* w = const_cast<Control*>(this)->widget();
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
    m_caption = caption;
    if (QWidget* w = widget())
        w->setAccessibleName(caption.isEmpty() ? m_description : caption);
}

} // namespace kestrel::forms
