/*
 * Draws a group frame: an etched rectangle with an optional caption set into its top line. The
 * setters store a value and request a repaint, and paintEvent() derives the whole picture from
 * those values, the font and the enabled state. edgeRect() is the shared geometry behind both the
 * drawn edge and insideRect().
 */
#include "platform/forms/Frames.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace kestrel::forms {

namespace {
const QColor kShadow(128, 128, 128);
const QColor kHighlight(255, 255, 255);
constexpr int kCaptionIndent = 8;
} // namespace

Frame3D::Frame3D(QWidget* parent) : ControlWidget(Kind::Frame3D, parent)
{
    // Qt no longer clears the background, so paintEvent() has to fill the whole widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Frame3D::setCaption(const QString& caption)
{
    m_caption = caption;
    updateAccessibleName(caption);
    update();
}

void Frame3D::setForeColor(const QColor& color)
{
    m_foreColor = color;
    update();
}

void Frame3D::setBackColor(const QColor& color)
{
    m_backColor = color;
    update();
}

void Frame3D::setAlignment(int alignment)
{
    m_alignment = alignment;
    update();
}

void Frame3D::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

QRect Frame3D::edgeRect() const
{
    // The top line runs through the middle of the caption's height: a 16 pixel font puts it at y =
    // 8.
    const int top = m_caption.isEmpty() ? 0 : QFontMetrics(font()).height() / 2;
    // drawRect() reaches one pixel past the rectangle and the light copy one more; at width 100
    // they end at columns 98 and 99.
    return rect().adjusted(0, top, -2, -2);
}

QRect Frame3D::insideRect() const
{
    return edgeRect().adjusted(2, 2, -1, -1);
}

void Frame3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    const QFontMetrics fm(font());
    // Two lines a pixel apart, the dark one outside: an edge etched into the surface.
    const QRect edge = edgeRect();
    p.setPen(kShadow);
    p.drawRect(edge);
    p.setPen(kHighlight);
    p.drawRect(edge.translated(1, 1));
    if (m_caption.isEmpty())
        return;
    const int textWidth = std::min(fm.horizontalAdvance(m_caption), width() - 2 * kCaptionIndent);
    int left = kCaptionIndent;
    // With width 200 and text 60 wide, 1 (right) gives 132, 2 (centred) 70, and other values 8.
    if (m_alignment == 1)
        left = width() - kCaptionIndent - textWidth;
    else if (m_alignment == 2)
        left = (width() - textWidth) / 2;
    const QRect text(left, 0, textWidth, fm.height());
    // Interrupts the edge behind the caption, so this must follow the lines and precede the text.
    p.fillRect(text.adjusted(-2, 0, 2, 0), m_backColor);
    p.setFont(font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (isEnabled()) {
        p.setPen(m_foreColor);
        p.drawText(text, flags, m_caption);
    } else {
        // The light copy goes first so that the grey text lies over it and looks engraved.
        p.setPen(kHighlight);
        p.drawText(text.translated(1, 1), flags, m_caption);
        p.setPen(kShadow);
        p.drawText(text, flags, m_caption);
    }
}

} // namespace kestrel::forms
