#include "platform/forms/ThreeD.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace kestrel::forms {

namespace {
const QColor kHighlight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kFace(192, 192, 192);
} // namespace

QRect drawBevel(QPainter& painter, const QRect& r, Bevel bevel, int width)
{
    if (bevel == Bevel::None || width <= 0)
        return r;
    const QColor topLeft = bevel == Bevel::Raised ? kHighlight : kShadow;
    const QColor bottomRight = bevel == Bevel::Raised ? kShadow : kHighlight;
    QRect b = r;
    for (int i = 0; i < width && b.width() > 1 && b.height() > 1; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(b.topLeft(), b.topRight());
        painter.drawLine(b.topLeft(), b.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(b.bottomLeft(), b.bottomRight());
        painter.drawLine(b.topRight(), b.bottomRight());
        b.adjust(1, 1, -1, -1);
    }
    return b;
}

// Both 3-D controls paint every pixel they cover, so what lies below them is never painted
// first; the bar repaints its clock every second.
Panel3D::Panel3D(QWidget* parent) : QWidget(parent), Control(Kind::Panel3D)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel3D::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateAccessibleName(caption);
    update();
}

void Panel3D::setBevel(Bevel outer, Bevel inner, int bevelWidth, int borderWidth)
{
    m_outer = outer;
    m_inner = inner;
    m_bevelWidth = bevelWidth;
    m_borderWidth = borderWidth;
    update();
}

void Panel3D::setBackColor(const QColor& color)
{
    m_backColor = color;
    update();
}

void Panel3D::setForeColor(const QColor& color)
{
    m_foreColor = color;
    update();
}

void Panel3D::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Panel3D::setFloodEnabled(bool on)
{
    m_flood = on;
    update();
}

void Panel3D::setFloodColor(const QColor& color)
{
    m_floodColor = color;
    update();
}

void Panel3D::setFloodPercent(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_floodPercent)
        return;
    m_floodPercent = percent;
    update();
}

void Panel3D::setFloodShowPercent(bool on)
{
    m_floodShowPercent = on;
    update();
}

void Panel3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    QRect inner = drawBevel(p, rect(), m_outer, m_bevelWidth);
    if (m_inner != Bevel::None) {
        inner.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
        inner = drawBevel(p, inner, m_inner, m_bevelWidth);
    }
    if (m_flood && m_floodPercent > 0) {
        QRect fill = inner;
        fill.setWidth(inner.width() * m_floodPercent / 100);
        p.fillRect(fill, m_floodColor);
    }
    const QString text =
        m_flood && m_floodShowPercent ? QStringLiteral("%1%").arg(m_floodPercent) : m_caption;
    if (!text.isEmpty()) {
        p.setFont(font());
        p.setPen(m_foreColor);
        p.setClipRect(inner);
        p.drawText(inner.adjusted(2, 0, -2, 0), int(m_alignment) | Qt::TextSingleLine, text);
    }
}

Command3D::Command3D(QWidget* parent) : QAbstractButton(parent), Control(Kind::Command3D)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Command3D::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    updateAccessibleName(caption);
}

void Command3D::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void Command3D::setForeColor(const QColor& color)
{
    m_foreColor = color;
    update();
}

QSize Command3D::sizeHint() const
{
    return {32, 22};
}

void Command3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, kFace);
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QRect face = r.adjusted(1, 1, -1, -1);
    const bool down = isDown() || isChecked();
    if (down) {
        p.setPen(kShadow);
        p.drawLine(face.topLeft(), face.topRight());
        p.drawLine(face.topLeft(), face.bottomLeft());
        face.adjust(1, 1, 0, 0);
    } else {
        face = drawBevel(p, face, Bevel::Raised, m_bevelWidth);
    }
    const QRect content = face.adjusted(1, 1, -1, -1);
    p.setClipRect(face);

    QRect textRect = content;
    if (!m_picture.isNull()) {
        // A picture larger than the face is shrunk to fit, keeping its proportions.
        QSize size = m_picture.size();
        const QSize room =
            text().isEmpty() ? face.size() : QSize(content.height(), content.height());
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room, Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        if (text().isEmpty()) {
            target.moveCenter(face.center());
        } else {
            target.moveTopLeft(
                QPoint(content.left() + 1, content.top() + (content.height() - size.height()) / 2));
            textRect.setLeft(target.right() + 2);
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (isEnabled()) {
            p.drawImage(target, m_picture);
        } else {
            p.setOpacity(0.4);
            p.drawImage(target, m_picture);
            p.setOpacity(1.0);
        }
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        if (isEnabled()) {
            p.setPen(m_foreColor);
            p.drawText(textRect, flags, text());
        } else {
            p.setPen(kHighlight);
            p.drawText(textRect.translated(1, 1), flags, text());
            p.setPen(kShadow);
            p.drawText(textRect, flags, text());
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(content.adjusted(0, 0, -1, -1));
    }
}

} // namespace kestrel::forms
