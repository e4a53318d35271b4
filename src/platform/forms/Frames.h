#pragma once

#include "platform/forms/Control.h"

#include <QColor>
#include <QWidget>

namespace kestrel::forms {

// The 3-D frame: an etched rectangle with its caption in the top edge. It holds the controls
// added to it (Form::add with the frame as container), which are placed from its top-left
// corner; option buttons added to it are a group of their own.
class Frame3D : public ControlWidget<QWidget>
{
    Q_OBJECT
public:
    explicit Frame3D(QWidget* parent);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    // Where the caption sits in the top edge: 0 left, 1 right, 2 centred.
    int Alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    // The part inside the etched edge, where the controls it holds belong.
    QRect insideRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The outer of the two lines of the edge.
    QRect edgeRect() const;
    QString m_caption;
    QColor m_foreColor{0, 0, 0};
    QColor m_backColor{192, 192, 192};
    int m_alignment = 0;
};

} // namespace kestrel::forms
