#include "platform/forms/Controls.h"

#include "platform/forms/Form.h"
#include "platform/forms/Shapes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace kestrel::forms {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Serif"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                              QStringLiteral("Liberation Sans Narrow"));
    QFont::insertSubstitution(QStringLiteral("Small Fonts"), QStringLiteral("Liberation Sans"));
}

QFont makeFont(const QString& face, double pointSize, bool bold)
{
    QFont font(face);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

bool textFits(const QFont& font, const QString& text, const QSize& room, int flags)
{
    const QSize size =
        QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text).size();
    return size.width() <= room.width() && size.height() <= room.height();
}

QFont fittedFont(QFont font, const QString& text, const QSize& room, int flags, double leastPoints)
{
    while (font.pointSizeF() - 0.75 >= leastPoints && !textFits(font, text, room, flags))
        font.setPointSizeF(font.pointSizeF() - 0.75);
    return font;
}

QString elidedWithin(const QFontMetrics& metrics, int width, const QString& prefix,
                     const QString& part, const QString& suffix)
{
    const QString whole = prefix + part + suffix;
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    const int room = width - metrics.horizontalAdvance(prefix + suffix);
    return prefix + metrics.elidedText(part, Qt::ElideMiddle, std::max(0, room)) + suffix;
}

Label::Label(QWidget* parent) : ControlWidget(Kind::Label, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Captions are shown as they stand: a name such as "<b>Bob</b>" read from a file is text,
    // not markup.
    setTextFormat(Qt::PlainText);
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    updateAccessibleName(caption);
    fitToText();
}

void Label::setAutoSize(bool on)
{
    m_autoSize = on;
    fitToText();
}

void Label::setTransparent(bool on)
{
    setAutoFillBackground(!on);
}

void Label::setForeColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void Label::setBackColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void Label::setBorderStyle(int style)
{
    m_borderStyle = style;
    const int m = style == 1 ? 1 : 0;
    setContentsMargins(m, m, m, m);
    update();
}

void Label::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (m_borderStyle != 1)
        return;
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Label::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_textSizes.clear();
    QLabel::changeEvent(event);
}

void Label::fitToText()
{
    if (!m_autoSize || !form())
        return;
    // Measuring lays the text out anew; a label whose caption changes often (the gauge's,
    // every few seconds) comes back to the same few texts. The font's height tells a change
    // of the screen's resolution, which changes the sizes of the same font.
    const QFontMetrics fm(font());
    if (fm.height() != m_textSizesHeight || m_textSizes.size() >= kMaxTextSizes) {
        m_textSizes.clear();
        m_textSizesHeight = fm.height();
    }
    auto known = m_textSizes.constFind(text());
    if (known == m_textSizes.cend())
        known = m_textSizes.insert(text(), fm.size(0, text()));
    const QSize px = *known;
    const double w = px.width() * form()->twipsPerPixelX();
    const double h = px.height() * form()->twipsPerPixelY();
    const double left = (alignment() & Qt::AlignHCenter) ? Left() + (Width() - w) / 2 : Left();
    Move(left, Top(), w, h);
}

TextBox::TextBox(QWidget* parent) : ControlWidget(Kind::TextBox, parent)
{
    // Change runs for every change of the text, typed or set by code.
    connect(this, &QLineEdit::textChanged, this, [this] { raiseChange(); });
}

void TextBox::setBackColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

void TextBox::setForeColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void TextBox::setMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    QLineEdit::setMaxLength(m_maxLength == 0 ? 32767 : m_maxLength);
}

void TextBox::setText(const QString& text)
{
    const QString before = QLineEdit::text();
    {
        // A text set by code is shown from its start, as the old toolkit showed it, not
        // scrolled to its end; Change runs after that, so that it may place the caret itself.
        const QSignalBlocker quiet(this);
        QLineEdit::setText(text);
        setCursorPosition(0);
    }
    updateAccessibleName(text);
    if (QLineEdit::text() != before)
        emit textChanged(QLineEdit::text());
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    m_focusedByMouse = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent* event)
{
    const bool entering = std::exchange(m_focusedByMouse, false);
    if (entering && event->button() == Qt::LeftButton && hasSelectedText()) {
        m_heldPress = event->position();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TextBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_heldPress) {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position() - *m_heldPress).manhattanLength() <
                QApplication::startDragDistance()) {
            event->accept();
            return;
        }
        // The user drags: the selection runs from where the press was.
        QMouseEvent press(QEvent::MouseButtonPress, *m_heldPress, mapToGlobal(*m_heldPress),
                          Qt::LeftButton, Qt::LeftButton, event->modifiers());
        m_heldPress.reset();
        QLineEdit::mousePressEvent(&press);
    }
    QLineEdit::mouseMoveEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_heldPress.reset();
    QLineEdit::mouseReleaseEvent(event);
}

int TextBox::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TextBox::SelLength() const
{
    return static_cast<int>(selectedText().size());
}

void TextBox::setSelStart(int start)
{
    deselect();
    setCursorPosition(std::clamp(start, 0, static_cast<int>(text().size())));
}

void TextBox::setSelLength(int length)
{
    const int start = SelStart();
    const int available = static_cast<int>(text().size()) - start;
    const int n = std::clamp(length, 0, std::max(0, available));
    if (n == 0)
        setSelStart(start);
    else
        setSelection(start, n);
}

CommandButton::CommandButton(QWidget* parent) : ControlWidget(Kind::CommandButton, parent) {}

void CommandButton::setCaption(const QString& caption)
{
    setText(caption);
    updateAccessibleName(caption);
}

QRect CommandButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

PictureBox::PictureBox(QWidget* parent) : ControlWidget(Kind::PictureBox, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QRect PictureBox::insideRect() const
{
    return m_border ? rect().adjusted(1, 1, -1, -1) : rect();
}

QPoint PictureBox::childOrigin() const
{
    return insideRect().topLeft();
}

void PictureBox::setBackColor(const QColor& color)
{
    m_backColor = color;
    m_image = blank();
    update();
}

QImage PictureBox::blank() const
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(m_backColor);
    return image;
}

QImage PictureBox::Image() const
{
    const_cast<PictureBox*>(this)->fitImage();
    return m_image;
}

void PictureBox::fitImage()
{
    // The persistent image follows the box's size and keeps what was drawn; a hidden box gets
    // no resize events, so the size is checked whenever the image is used.
    if (!m_image.isNull() && m_image.size() == blank().size())
        return;
    QImage resized = blank();
    if (!m_image.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, m_image);
    }
    m_image = resized;
}

void PictureBox::setPicture(const QImage& picture)
{
    m_image = blank();
    drawImage(0, 0, picture);
}

void PictureBox::clearPicture()
{
    m_image = blank();
    update();
}

void PictureBox::drawImage(int x, int y, const QImage& image)
{
    fitImage();
    QPainter p(&m_image);
    p.drawImage(x, y, image);
    p.end();
    update();
}

void PictureBox::setBorder(bool on)
{
    m_border = on;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Image());
    if (m_border) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

Image::Image(QWidget* parent) : ControlWidget(Kind::Image, parent) {}

void Image::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void Image::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void Image::setBorder(bool on)
{
    m_border = on;
    update();
}

void Image::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_picture.isNull()) {
        if (m_stretch)
            p.drawImage(rect(), m_picture);
        else
            p.drawImage(0, 0, m_picture);
    }
    if (m_border) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

Line::Line(QWidget* parent) : ControlWidget(Kind::Line, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::setPoints(double x1, double y1, double x2, double y2)
{
    m_falling = (x2 - x1) * (y2 - y1) >= 0;
    Move(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

void Line::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Line::setBorderWidth(int width)
{
    m_width = std::max(1, width);
    applyGeometry();
    update();
}

void Line::setBorderStyle(int style)
{
    m_style = style;
    update();
}

void Line::applyGeometry()
{
    Control::applyGeometry();
    // A wide line is centred on its points, so the widget grows by the width.
    if (m_width > 1 && form()) {
        const int before = (m_width - 1) / 2, after = m_width - 1 - before;
        setGeometry(geometry().adjusted(-before, -before, after, after));
    }
}

void Line::paintEvent(QPaintEvent*)
{
    if (m_style == 0)
        return;
    QPainter p(this);
    QPen pen(m_color, m_width, penStyleFor(m_style), Qt::RoundCap);
    if (m_width == 1)
        pen = QPen(m_color, 0, penStyleFor(m_style));
    p.setPen(pen);
    const int before = (m_width - 1) / 2, after = m_width - 1 - before;
    const QRect r = rect().adjusted(before, before, -after, -after);
    if (r.height() <= 1)
        p.drawLine(r.left(), r.top(), r.right(), r.top());
    else if (r.width() <= 1)
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    else if (m_falling)
        p.drawLine(r.topLeft(), r.bottomRight());
    else
        p.drawLine(r.bottomLeft(), r.topRight());
}

Beat::Beat(std::function<int()> msUntilNext, QObject* parent)
    : QObject(parent), m_msUntilNext(std::move(msUntilNext))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Beat::fire);
    plan();
}

void Beat::follow(QObject* receiver, std::function<void()> onBeat)
{
    m_followers.push_back({receiver, std::move(onBeat)});
}

void Beat::fire()
{
    m_sinceBeat.start();
    // Followers may add others or go while they run: the list is walked by index.
    for (std::size_t i = 0; i < m_followers.size(); ++i) {
        if (m_followers[i].receiver) {
            const std::function<void()> onBeat = m_followers[i].onBeat;
            onBeat();
        }
    }
    std::erase_if(m_followers, [](const Follower& f) { return f.receiver.isNull(); });
    plan();
}

void Beat::plan()
{
    int ms = std::max(1, m_msUntilNext());
    // Beats come at least half a period apart, even when the clock reads the same after a
    // beat as before it (a clock that stands still, or one set back).
    if (m_sinceBeat.isValid())
        ms = std::max<qint64>(ms, kPeriodMs / 2 - m_sinceBeat.elapsed());
    // Once in step the timer repeats a period at a time by itself, keeping its rhythm from
    // one due time to the next; it is set anew only when the clock has moved away from it,
    // which spares taking it out of the event loop and putting it back on every beat.
    if (m_timer.isActive() && m_timer.interval() == kPeriodMs &&
        std::abs(m_timer.remainingTime() - ms) <= kInStepMs)
        return;
    m_timer.start(std::abs(ms - kPeriodMs) <= kInStepMs ? kPeriodMs : ms);
}

Timer::Timer(QObject* parent) : QObject(parent), Control(Kind::Timer)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::tick);
}

void Timer::tick()
{
    if (m_firstTickShortened) {
        m_firstTickShortened = false;
        m_timer.start(m_interval);
    }
    if (onTimer)
        onTimer();
}

void Timer::setInterval(int ms)
{
    // The same interval again changes nothing: the ticks keep their rhythm.
    if (std::max(0, ms) == m_interval)
        return;
    m_interval = std::max(0, ms);
    sync();
}

void Timer::restartIn(int firstTickMs)
{
    if (!m_enabled || m_interval <= 0 || m_beat)
        return;
    m_firstTickShortened = true;
    m_timer.start(std::max(0, firstTickMs));
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    sync();
}

void Timer::followBeat(Beat& beat)
{
    m_beat = &beat;
    beat.follow(this, [this] { onBeat(); });
    sync();
}

int Timer::beatsPerTick() const
{
    return std::max(1, (m_interval + Beat::kPeriodMs / 2) / Beat::kPeriodMs);
}

void Timer::onBeat()
{
    if (!m_enabled || m_interval <= 0 || --m_beatsLeft > 0)
        return;
    m_beatsLeft = beatsPerTick();
    tick();
}

void Timer::sync()
{
    m_firstTickShortened = false;
    if (m_beat) {
        m_timer.stop();
        m_beatsLeft = beatsPerTick();
    } else if (m_enabled && m_interval > 0) {
        m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

} // namespace kestrel::forms
