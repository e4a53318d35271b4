#pragma once

#include "platform/forms/Control.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace kestrel::forms {

// Colour helpers for the look of the old desktop.
inline QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// The face names of the old desktop are mapped to installed fonts once at start-up.
void installFontSubstitutions();
QFont makeFont(const QString& face, double pointSize, bool bold);

// The faces stand in for others of other widths. Where a caption does not fit its control in
// the face it is given, it is shown whole in a smaller size, or shortened in its middle:

// Whether text drawn in font with flags (Qt::TextWordWrap for a caption that wraps) fits room.
bool textFits(const QFont& font, const QString& text, const QSize& room, int flags = 0);
// font at its own size, or as many steps of 0.75 pt smaller as text needs to fit room when
// drawn with flags, but never below least points.
QFont fittedFont(QFont font, const QString& text, const QSize& room, int flags = 0,
                 double leastPoints = 8.25);
// prefix + part + suffix on one line of at most width pixels: as it stands when it fits, else
// with part elided in its middle, so that the words around it and both ends of it show.
QString elidedWithin(const QFontMetrics& metrics, int width, const QString& prefix,
                     const QString& part, const QString& suffix = QString());

class Label : public ControlWidget<QLabel>
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    // A sizing label fits its rectangle to its text; a centred one keeps its centre.
    void setAutoSize(bool on);
    void setTransparent(bool on);
    void setWordWrap(bool on) { QLabel::setWordWrap(on); }
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    // 0 none, 1 a single black line around the label.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToText();
    bool m_autoSize = false;
    int m_borderStyle = 0;
    // The sizes of the texts measured in the label's font, at the font height they were
    // measured at.
    QHash<QString, QSize> m_textSizes;
    int m_textSizesHeight = -1;
    static constexpr qsizetype kMaxTextSizes = 128;
};

class TextBox : public ControlWidget<QLineEdit>
{
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    QString Text() const { return text(); }
    void setText(const QString& text);
    int SelStart() const;
    int SelLength() const;
    void setSelStart(int start);
    // Selects length characters from the selection start, as far as the text reaches.
    void setSelLength(int length);
    QString SelText() const { return selectedText(); }
    void setBackColor(const QColor& color);
    void setForeColor(const QColor& color);
    // The most characters the box takes; 0 is no limit.
    void setMaxLength(int length);

protected:
    // The click that brings the focus keeps what GotFocus selected, as Tab does; a drag from
    // it selects as usual, and a later click places the caret.
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_maxLength = 0;
    bool m_focusedByMouse = false;
    // The press that brought the focus, held back while the button is down.
    std::optional<QPointF> m_heldPress;
};

class CommandButton : public ControlWidget<QPushButton>
{
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    // Where the style draws the caption.
    QRect captionRect() const;

protected:
    bool clicksOnRelease() const override { return false; }
};

// A picture box with a persistent image: drawings go into an image of the box's size on its
// background colour, which can be copied into other controls. It can hold other controls
// (Form::add with the box as container); they are placed inside its border. It takes the
// focus, as the old toolkit's did.
class PictureBox : public ControlWidget<QWidget>
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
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
    // The part inside the border, where the controls it holds belong.
    QRect insideRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QPoint childOrigin() const override;

private:
    QImage blank() const;
    void fitImage();
    QColor m_backColor{192, 192, 192};
    QImage m_image;
    bool m_border = true;
};

// A picture that stretches to its rectangle.
class Image : public ControlWidget<QWidget>
{
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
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
class Line : public ControlWidget<QWidget>
{
    Q_OBJECT
public:
    explicit Line(QWidget* parent);
    void setPoints(double x1, double y1, double x2, double y2);
    void setColor(const QColor& color);
    QColor BorderColor() const { return m_color; }
    void setBorderColor(const QColor& color) { setColor(color); }
    // The width of the line in pixels.
    int BorderWidth() const { return m_width; }
    void setBorderWidth(int width);
    // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
    int BorderStyle() const { return m_style; }
    void setBorderStyle(int style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void applyGeometry() override;

private:
    QColor m_color{0, 0, 0};
    bool m_falling = true;
    int m_width = 1;
    int m_style = 1;
};

// A wake-up just after each second of the wall clock, shared by what runs once a second
// (timers of whole seconds, the bar's clock), so that the program wakes once for all of them
// instead of once for each: separate timers set for the same moment still land a millisecond
// apart now and then.
class Beat : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1000;
    // How far the planned beat may lie from the timer's own next tick before it is set anew.
    static constexpr int kInStepMs = 2;

    // msUntilNext says how long from now until the next beat; it is asked again after each
    // beat, so the beats follow the wall clock when it is set.
    Beat(std::function<int()> msUntilNext, QObject* parent);

    // Runs onBeat on every beat for as long as receiver lives, after what was added earlier.
    void follow(QObject* receiver, std::function<void()> onBeat);

private:
    void fire();
    void plan();

    struct Follower
    {
        QPointer<QObject> receiver;
        std::function<void()> onBeat;
    };
    std::function<int()> m_msUntilNext;
    std::vector<Follower> m_followers;
    QTimer m_timer;
    QElapsedTimer m_sinceBeat;
};

// A timer control: it ticks every Interval milliseconds while it is enabled and the interval
// is not 0. Disabling and enabling again restarts the count.
class Timer : public QObject, public Control
{
    Q_OBJECT
public:
    explicit Timer(QObject* parent);
    QObject* object() override { return this; }

    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Visible() const override { return false; }
    void setVisible(bool) override {}
    bool Enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    bool isRunning() const { return m_beat ? m_enabled && m_interval > 0 : m_timer.isActive(); }
    // Lets the next tick come after firstTickMs instead of a whole interval, so that timers
    // can share their wake-ups; the ticks after it follow every Interval. Not for a timer
    // that follows a beat.
    void restartIn(int firstTickMs);
    // From now on the timer ticks on the beat instead of waking the program by itself: on
    // every n-th beat, n being Interval in whole seconds (at least 1), counted afresh whenever
    // it is enabled or its interval changes.
    void followBeat(Beat& beat);

    std::function<void()> onTimer;

private:
    void sync();
    void tick();
    void onBeat();
    int beatsPerTick() const;
    QTimer m_timer;
    QPointer<Beat> m_beat;
    int m_interval = 0;
    bool m_enabled = true;
    bool m_firstTickShortened = false;
    int m_beatsLeft = 0;
};

} // namespace kestrel::forms
