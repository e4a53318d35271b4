/*
 * Paints one geometric figure from stored properties. The setters only store a value and ask for a
 * repaint; paintEvent then derives the outline from the widget's current rectangle and lays down
 * back colour, fill pattern and border in that order, so that the gaps of a pattern show the back
 * colour and the border stays on top.
 */
#include "platform/forms/Shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kestrel::forms {

Qt::PenStyle penStyleFor(int borderStyle)
{
    switch (borderStyle) {
    case 0:
        return Qt::NoPen;
    case 2:
        return Qt::DashLine;
    case 3:
        return Qt::DotLine;
    case 4:
        return Qt::DashDotLine;
    case 5:
        return Qt::DashDotDotLine;
    // Takes in 1 and 6 and also any unknown number, so a border is left out for 0 alone.
    default:
        return Qt::SolidLine;
    }
}

namespace {

Qt::BrushStyle brushStyleFor(int fillStyle)
{
    switch (fillStyle) {
    case 0:
        return Qt::SolidPattern;
    case 2:
        return Qt::HorPattern;
    case 3:
        return Qt::VerPattern;
    case 4:
        return Qt::BDiagPattern;
    case 5:
        return Qt::FDiagPattern;
    case 6:
        return Qt::CrossPattern;
    case 7:
        return Qt::DiagCrossPattern;
    // An unknown fill style paints nothing, as 1 does.
    default:
        return Qt::NoBrush;
    }
}

} // namespace

Shape::Shape(QWidget* parent) : ControlWidget(Control::Kind::Shape, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setShape(int shape)
{
    // Numbers outside the enum go to its nearest end: 9 becomes RoundedSquare, -1 Rectangle.
    m_shape = std::clamp(shape, 0, 5);
    update();
}

void Shape::setBackColor(const QColor& color)
{
    m_backColor = color;
    update();
}

void Shape::setBackStyle(int style)
{
    m_backStyle = style;
    update();
}

void Shape::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void Shape::setBorderStyle(int style)
{
    m_borderStyle = style;
    update();
}

void Shape::setBorderWidth(int width)
{
    m_borderWidth = std::max(1, width);
    update();
}

void Shape::setFillColor(const QColor& color)
{
    m_fillColor = color;
    update();
}

void Shape::setFillStyle(int style)
{
    m_fillStyle = style;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRectF r = rect();
    if (m_shape == Square || m_shape == Circle || m_shape == RoundedSquare) {
        // In a widget of 100 by 40 the side is 40 and the square starts at x 30, y 0.
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    // The border lies inside the rectangle, as wide as it is.
    const double inset = m_borderStyle == 0 ? 0 : m_borderWidth / 2.0;
    // A pen paints half its width on either side of the path. With width 3 in a 10 pixel square
    // the path runs from 1.5 to 8.5, and the stroke reaches 0 and 10 without being cut off.
    r.adjust(inset, inset, -inset, -inset);
    QPainterPath path;
    switch (m_shape) {
    case Oval:
    case Circle:
        p.setRenderHint(QPainter::Antialiasing);
        path.addEllipse(r);
        break;
    case RoundedRectangle:
    case RoundedSquare: {
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = std::min(r.width(), r.height()) / 6;
        path.addRoundedRect(r, radius, radius);
        break;
    }
    default:
        path.addRect(r);
        break;
    }
    if (m_backStyle == 1)
        p.fillPath(path, m_backColor);
    if (m_fillStyle != FillTransparent)
        p.fillPath(path, QBrush(m_fillColor, brushStyleFor(m_fillStyle)));
    if (m_borderStyle != 0) {
        QPen pen(m_borderColor, m_borderWidth, penStyleFor(m_borderStyle));
        // Keeps the corners of rectangles pointed; Qt's default join would bevel them.
        pen.setJoinStyle(Qt::MiterJoin);
        p.strokePath(path, pen);
    }
}

} // namespace kestrel::forms
