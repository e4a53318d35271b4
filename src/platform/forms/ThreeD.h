#pragma once

#include "platform/forms/Control.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

namespace kestrel::forms {

enum class Bevel
{
    None,
    Inset,
    Raised
};

// The 3-D panel: a bevelled surface with a caption, and optionally a flood gauge that fills
// from the left with a colour to a percentage.
class Panel3D : public ControlWidget<QWidget>
{
    Q_OBJECT
public:
    explicit Panel3D(QWidget* parent);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    void setBevel(Bevel outer, Bevel inner = Bevel::None, int bevelWidth = 1, int borderWidth = 1);
    void setBackColor(const QColor& color);
    void setForeColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    // The part inside the bevels, where the caption and the controls it holds belong.
    QRect insideRect() const;
    // Where the caption is drawn.
    QRect captionRect() const { return insideRect().adjusted(2, 0, -2, 0); }

    // Flood gauge: a fill from the left, a share of 0 to 100 percent.
    void setFloodEnabled(bool on);
    void setFloodColor(const QColor& color);
    int FloodPercent() const { return m_floodPercent; }
    void setFloodPercent(int percent);
    void setFloodShowPercent(bool on);
    QColor floodColor() const { return m_floodColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    Bevel m_outer = Bevel::Raised;
    Bevel m_inner = Bevel::None;
    int m_bevelWidth = 1;
    int m_borderWidth = 1;
    QColor m_backColor{192, 192, 192};
    QColor m_foreColor{0, 0, 0};
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_flood = false;
    QColor m_floodColor{0, 0, 255};
    int m_floodPercent = 0;
    bool m_floodShowPercent = false;
};

// The 3-D command button: a raised button with a caption, a picture or both.
class Command3D : public ControlWidget<QAbstractButton>
{
    Q_OBJECT
public:
    explicit Command3D(QWidget* parent);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    void setForeColor(const QColor& color);
    QColor ForeColor() const { return m_foreColor; }
    void setBevelWidth(int width) { m_bevelWidth = width; }
    // The largest picture the button shows at its own size, pixel for pixel: as large as the
    // button (its outline is drawn over the picture's edge), or beside a caption a square as
    // high as the face.
    QSize pictureRoom() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool clicksOnRelease() const override { return false; }

private:
    QImage m_picture;
    QColor m_foreColor{0, 0, 0};
    int m_bevelWidth = 2;
};

// Draws a bevel of the given width inside r; returns the rectangle inside it.
QRect drawBevel(class QPainter& painter, const QRect& r, Bevel bevel, int width);

// The picture as it is when it fits into room, else shrunk to fit with its proportions kept.
QImage fitPicture(const QImage& picture, QSize room);

// The picture scaled to size. Nearest neighbour keeps an icon's pixels sharp when it is enlarged
// (a small icon on a dense screen) or shrunk a little; only a large shrink is smoothed, where
// dropping rows would break its lines.
QImage scaledPicture(const QImage& picture, QSize size);

} // namespace kestrel::forms
