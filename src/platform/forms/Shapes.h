#pragma once

#include "platform/forms/Control.h"

#include <QColor>
#include <QWidget>

namespace kestrel::forms {

// The pen of a border style as the old toolkit numbered them: 0 transparent, 1 solid,
// 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
Qt::PenStyle penStyleFor(int borderStyle);

// A shape drawn in its rectangle: rectangle, square, oval, circle, rounded rectangle or
// rounded square. Squares and circles take the shorter side and sit in the middle. It has
// no events: the mouse goes through to what lies below.
class Shape : public ControlWidget<QWidget>
{
    Q_OBJECT
public:
    enum Kind
    {
        Rectangle = 0,
        Square = 1,
        Oval = 2,
        Circle = 3,
        RoundedRectangle = 4,
        RoundedSquare = 5
    };
    // Fill patterns: 0 solid, 1 transparent, 2 horizontal lines, 3 vertical lines, 4 upward
    // diagonals, 5 downward diagonals, 6 cross, 7 diagonal cross.
    enum FillStyle
    {
        FillSolid = 0,
        FillTransparent = 1
    };

    explicit Shape(QWidget* parent);
    int shape() const { return m_shape; }
    void setShape(int shape);
    // The back colour fills the shape when the back style is 1 (opaque); 0 leaves it clear.
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    void setBackStyle(int style);
    QColor BorderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    // In pixels.
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    void setFillColor(const QColor& color);
    int FillStyle() const { return m_fillStyle; }
    void setFillStyle(int style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_shape = Rectangle;
    QColor m_backColor{255, 255, 255};
    int m_backStyle = 0;
    QColor m_borderColor{0, 0, 0};
    int m_borderStyle = 1;
    int m_borderWidth = 1;
    QColor m_fillColor{0, 0, 0};
    int m_fillStyle = FillTransparent;
};

} // namespace kestrel::forms
