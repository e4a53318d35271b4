#pragma once

#include "platform/forms/Control.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kestrel::forms {

// Colour helpers for the look of the old desktop.
inline QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// The face names of the old desktop are mapped to installed fonts once at start-up.
void installFontSubstitutions();
QFont makeFont(const QString& face, double pointSize, bool bold);

class Label : public QLabel, public Control
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent);
    QWidget* widget() override { return this; }
    QObject* object() override { return this; }
    // Visible and Enabled are the control's; the widget follows.
    using Control::setEnabled;
    using Control::setVisible;

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    // A sizing label fits its rectangle to its text; a centred one keeps its centre.
    void setAutoSize(bool on);
    void setTransparent(bool on);
    void setWordWrap(bool on) { QLabel::setWordWrap(on); }
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);

private:
    void fitToText();
    bool m_autoSize = false;
};

class TextBox : public QLineEdit, public Control
{
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    QWidget* widget() override { return this; }
    QObject* object() override { return this; }
    // Visible and Enabled are the control's; the widget follows.
    using Control::setEnabled;
    using Control::setVisible;

    QString Text() const { return text(); }
    void setText(const QString& text);
    int SelStart() const;
    int SelLength() const;
    void setSelStart(int start);
    // Selects length characters from the selection start, as far as the text reaches.
    void setSelLength(int length);
};

class CommandButton : public QPushButton, public Control
{
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent);
    QWidget* widget() override { return this; }
    QObject* object() override { return this; }
    // Visible and Enabled are the control's; the widget follows.
    using Control::setEnabled;
    using Control::setVisible;

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
};

// A picture box with a persistent image: drawings go into an image of the box's size on its
// background colour, which can be copied into other controls.
class PictureBox : public QWidget, public Control
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
    QWidget* widget() override { return this; }
    QObject* object() override { return this; }
    // Visible and Enabled are the control's; the widget follows.
    using Control::setEnabled;
    using Control::setVisible;

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    // The persistent image: background, picture and everything drawn since.
    QImage Image() const;
    void setPicture(const QImage& picture);
    // Assigns the empty picture: back to the bare background.
    void clearPicture();
    // Draws an image with its top-left corner at (x, y) pixels.
    void drawImage(int x, int y, const QImage& image);
    void setBorder(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage blank() const;
    void fitImage();
    QColor m_backColor{192, 192, 192};
    QImage m_image;
    bool m_border = true;
};

// A picture that stretches to its rectangle.
class Image : public QWidget, public Control
{
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
    QWidget* widget() override { return this; }
    QObject* object() override { return this; }
    // Visible and Enabled are the control's; the widget follows.
    using Control::setEnabled;
    using Control::setVisible;

    QImage Picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    void setStretch(bool on);
    void setBorder(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    bool m_stretch = false;
    bool m_border = false;
};

// A straight line between two points given in twips of the container.
class Line : public QWidget, public Control
{
    Q_OBJECT
public:
    explicit Line(QWidget* parent);
    QWidget* widget() override { return this; }
    QObject* object() override { return this; }
    // Visible and Enabled are the control's; the widget follows.
    using Control::setEnabled;
    using Control::setVisible;

    void setPoints(double x1, double y1, double x2, double y2);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{0, 0, 0};
    bool m_falling = true;
};

// A timer control: it ticks every Interval milliseconds while it is enabled and the interval
// is not 0. Disabling and enabling again restarts the count.
class Timer : public QObject, public Control
{
    Q_OBJECT
public:
    explicit Timer(QObject* parent);
    QWidget* widget() override { return nullptr; }
    QObject* object() override { return this; }

    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Visible() const override { return false; }
    void setVisible(bool) override {}
    bool Enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    bool isRunning() const { return m_timer.isActive(); }
    // Lets the next tick come after firstTickMs instead of a whole interval, so that timers
    // can share their wake-ups; the ticks after it follow every Interval.
    void restartIn(int firstTickMs);

    std::function<void()> onTimer;

private:
    void sync();
    void tick();
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = true;
    bool m_firstTickShortened = false;
};

} // namespace kestrel::forms
