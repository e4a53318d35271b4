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

// The lines of the bevels and outlines are filled as rectangles one pixel wide: the same
// pixels as drawn lines, at a fraction of the cost, which counts for the clock repainted every
// second.
QRect drawBevel(QPainter& painter, const QRect& r, Bevel bevel, int width)
{
    if (bevel == Bevel::None || width <= 0)
        return r;
    const QColor topLeft = bevel == Bevel::Raised ? kHighlight : kShadow;
    const QColor bottomRight = bevel == Bevel::Raised ? kShadow : kHighlight;
    QRect b = r;
    for (int i = 0; i < width && b.width() > 1 && b.height() > 1; ++i) {
        painter.fillRect(QRect(b.left(), b.top(), b.width(), 1), topLeft);
        painter.fillRect(QRect(b.left(), b.top(), 1, b.height()), topLeft);
        painter.fillRect(QRect(b.left(), b.bottom(), b.width(), 1), bottomRight);
        painter.fillRect(QRect(b.right(), b.top(), 1, b.height()), bottomRight);
        b.adjust(1, 1, -1, -1);
    }
    return b;
}

namespace {

// The outline of r one pixel wide, as drawRect(r.adjusted(0, 0, -1, -1)) with a thin pen.
void drawOutline(QPainter& painter, const QRect& r, const QColor& color)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

} // namespace

QImage scaledPicture(const QImage& picture, QSize size)
{
    if (picture.isNull() || size.isEmpty() || picture.size() == size)
        return picture;
    // Shrinking to less than four fifths is large enough to smooth.
    const bool largeShrink =
        picture.width() * 4 > size.width() * 5 || picture.height() * 4 > size.height() * 5;
    // Scaled in full colour: a palette image would be dithered back to its palette.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, Qt::IgnoreAspectRatio,
                largeShrink ? Qt::SmoothTransformation : Qt::FastTransformation);
}

namespace {

QImage withoutFaceColour(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb face = kFace.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == face)
                line[x] = 0;
        }
    }
    return image;
}

} // namespace

QImage fitPicture(const QImage& picture, QSize room)
{
    if (picture.width() <= room.width() && picture.height() <= room.height())
        return picture;
    return scaledPicture(picture, picture.size().scaled(room, Qt::KeepAspectRatio));
}

// Both 3-D controls paint every pixel they cover, so what lies below them is never painted
// first; the bar repaints its clock every second.
Panel3D::Panel3D(QWidget* parent) : ControlWidget(Kind::Panel3D, parent)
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

QRect Panel3D::insideRect() const
{
    const auto inside = [this](const QRect& r, Bevel bevel) {
        const int w = bevel == Bevel::None ? 0 : std::max(0, m_bevelWidth);
        return r.adjusted(w, w, -w, -w);
    };
    QRect inner = inside(rect(), m_outer);
    if (m_inner != Bevel::None)
        inner = inside(inner.adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth),
                       m_inner);
    return inner;
}

void Panel3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    QRect inner = drawBevel(p, rect(), m_outer, m_bevelWidth);
    if (m_inner != Bevel::None) {
        inner.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
        drawBevel(p, inner, m_inner, m_bevelWidth);
    }
    inner = insideRect();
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
        p.drawText(captionRect(), int(m_alignment) | Qt::TextSingleLine, text);
    }
}

Command3D::Command3D(QWidget* parent) : ControlWidget(Kind::Command3D, parent)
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

QSize Command3D::pictureRoom() const
{
    if (text().isEmpty())
        return size();
    const int side = height() - 2 - 2 * m_bevelWidth - 2;
    return {side, side};
}

void Command3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, kFace);
    const QRect frame = r.adjusted(1, 1, -1, -1);
    QRect face = frame;
    const bool down = isDown() || isChecked();
    if (down) {
        p.fillRect(QRect(face.left(), face.top(), face.width(), 1), kShadow);
        p.fillRect(QRect(face.left(), face.top(), 1, face.height()), kShadow);
        face.adjust(1, 1, 0, 0);
    } else {
        face = drawBevel(p, face, Bevel::Raised, m_bevelWidth);
    }
    const QRect content = face.adjusted(1, 1, -1, -1);

    // A caption may be as high as the face: a large one keeps its descenders, and the focus
    // frame, drawn round the content, crosses it.
    QRect textRect(content.left(), face.top(), content.width(), face.height());
    if (!m_picture.isNull()) {
        QSize size = m_picture.size();
        QRect target;
        if (text().isEmpty()) {
            // A picture that fits the button is drawn at its own size, over the bevel where it
            // must and under the black outline, which hides at most its outermost pixels (most
            // icons leave them empty). A larger one is shrunk into the face. Pressed, it moves
            // one pixel right and down where there is room. Over the bevel, pixels of the face
            // colour (a picture's grey background) let the bevel show.
            const QRect upFace =
                frame.adjusted(m_bevelWidth, m_bevelWidth, -m_bevelWidth, -m_bevelWidth);
            if (size.width() > r.width() || size.height() > r.height())
                size.scale(upFace.size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
            const QRect area =
                size.width() <= frame.width() && size.height() <= frame.height() ? frame : r;
            // An odd pixel left over goes below and to the right, where a pressed picture moves.
            target = QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2,
                                                   (area.height() - size.height()) / 2),
                           size);
            if (down)
                target.translate(qMin(1, area.right() - target.right()),
                                 qMin(1, area.bottom() - target.bottom()));
        } else {
            const QSize room = pictureRoom();
            if (size.width() > room.width() || size.height() > room.height())
                size.scale(room, Qt::KeepAspectRatio);
            target = QRect(QPoint(0, 0), size);
            target.moveTopLeft(
                QPoint(content.left() + 1, content.top() + (content.height() - size.height()) / 2));
            textRect.setLeft(target.right() + 2);
            p.setClipRect(face);
        }
        // Scaled here to the device's pixels, so that the painter only copies them.
        const qreal ratio = p.device()->devicePixelRatioF();
        QImage shown = scaledPicture(m_picture, (QSizeF(target.size()) * ratio).toSize());
        if (!face.contains(target))
            shown = withoutFaceColour(shown);
        shown.setDevicePixelRatio(ratio);
        if (!isEnabled())
            p.setOpacity(0.4);
        p.drawImage(target.topLeft(), shown);
        p.setOpacity(1.0);
        p.setClipping(false);
    }
    drawOutline(p, r, Qt::black);
    p.setClipRect(face);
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
