#include "platform/Platform.h"
#include "platform/forms/Form.h"
#include "platform/forms/ThreeD.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

// The form's window: its style, its place and size in twips, and the frame and caption bar it
// draws itself where the window manager must not, which it moves and resizes by dragging.
namespace kestrel::forms {

namespace {

const QColor kActiveCaption(0, 0, 128);
const QColor kInactiveCaption(128, 128, 128);
const QColor kInactiveCaptionText(192, 192, 192);
constexpr int kThickFrame = 4;
constexpr int kResizeGrip = 6;

} // namespace

void Form::setWindowStyle(BorderStyle border, bool captionBar, bool controlBox, bool minButton,
                          bool maxButton)
{
    m_border = border;
    m_captionBar = captionBar && border != BorderStyle::None;
    m_controlBox = controlBox;
    Qt::WindowFlags flags = Qt::Window | (windowFlags() & Qt::WindowStaysOnTopHint);
    if (!m_captionBar || !m_controlBox) {
        // Qt then asks the window manager for no decoration at all (the Motif hints'
        // decorations are 0), and the frame is ours.
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        if (minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
    // The cursor shows the resize edges of a sizable frame of our own.
    setMouseTracking(drawsOwnFrame());
    applyGeometry();
}

double Form::ScaleWidth() const
{
    return m_client->width() * m_tppX;
}

double Form::ScaleHeight() const
{
    return m_client->height() * m_tppY;
}

void Form::Move(double left, double top, double width, double height)
{
    m_rect = QRectF(left, top, std::max(0.0, width), std::max(0.0, height));
    applyGeometry();
}

bool Form::drawsOwnFrame() const
{
    return m_border != BorderStyle::None && !(m_captionBar && m_controlBox);
}

int Form::ownBorderWidth() const
{
    if (!drawsOwnFrame())
        return 0;
    if (!m_captionBar || m_border == BorderStyle::FixedSingle)
        return 1;
    return kThickFrame;
}

QRect Form::ownCaptionRect() const
{
    if (!drawsOwnCaption())
        return {};
    const int b = ownBorderWidth();
    return QRect(b, b, std::max(0, width() - 2 * b), m_platform.captionHeight());
}

QMargins Form::nonClientMargins() const
{
    if (!m_captionBar || !m_controlBox) {
        const int b = ownBorderWidth();
        const int caption = drawsOwnCaption() ? m_platform.captionHeight() : 0;
        return QMargins(b, b + caption, b, b);
    }
    if (isVisible() && frameGeometry() != geometry()) {
        const QRect f = frameGeometry(), g = geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    }
    const int frame = m_border == BorderStyle::FixedSingle ? 1 : 4;
    return QMargins(frame, frame + m_platform.captionHeight(), frame, frame);
}

void Form::applyGeometry()
{
    if (m_rect.isNull())
        return;
    m_applyingGeometry = true;
    const int x = toPixelsX(Left()), y = toPixelsY(Top());
    const int w = std::max(1, toPixelsX(Width())), h = std::max(1, toPixelsY(Height()));
    const bool fixed = m_border != BorderStyle::Sizable;
    const bool ownFrame = !m_captionBar || !m_controlBox;
    const QMargins m = ownFrame ? QMargins() : nonClientMargins();
    const int ww = std::max(1, w - m.left() - m.right());
    const int wh = std::max(1, h - m.top() - m.bottom());
    if (fixed) {
        setFixedSize(ww, wh);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(ww, wh);
    }
    if (ownFrame)
        setGeometry(x, y, ww, wh);
    else
        move(x, y);
    layoutInside(ownFrame ? QRect(0, 0, ww, wh).marginsRemoved(nonClientMargins())
                          : QRect(0, 0, ww, wh));
    m_applyingGeometry = false;
}

void Form::layoutInside(const QRect& inner)
{
    QRect r = inner;
    if (m_menuBar && !m_menuBar->isHidden()) {
        const int h = m_menuBar->sizeHint().height();
        m_menuBar->setGeometry(r.x(), r.y(), r.width(), h);
        r.setTop(r.top() + h);
    }
    m_client->setGeometry(r.x(), r.y(), std::max(1, r.width()), std::max(1, r.height()));
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_applyingGeometry)
        return;
    const bool ownFrame = !m_captionBar || !m_controlBox;
    layoutInside(ownFrame ? rect().marginsRemoved(nonClientMargins()) : rect());
    // A sizable window the user resized has the new size.
    if (m_border == BorderStyle::Sizable && !m_rect.isNull()) {
        const QMargins m = ownFrame ? QMargins() : nonClientMargins();
        const int w = width() + m.left() + m.right(), h = height() + m.top() + m.bottom();
        if (w != toPixelsX(Width()) || h != toPixelsY(Height()))
            m_rect.setSize(QSizeF(w * m_tppX, h * m_tppY));
    }
}

void Form::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!drawsOwnFrame())
        return;
    QPainter p(this);
    const QRect r = rect();
    if (ownBorderWidth() == 1) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        // The raised frame of the old desktop: a light and a dark edge, then the face.
        p.fillRect(r, QColor(192, 192, 192));
        drawBevel(p, r, Bevel::Raised, 2);
        p.setPen(Qt::black);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (!drawsOwnCaption())
        return;
    const QRect caption = ownCaptionRect();
    const bool active = isActiveWindow();
    p.fillRect(caption, active ? kActiveCaption : kInactiveCaption);
    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(active ? Qt::white : kInactiveCaptionText);
    const QRect text = caption.adjusted(4, 0, -4, 0);
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(font).elidedText(windowTitle(), Qt::ElideRight, text.width()));
}

Qt::Edges Form::resizeEdgesAt(const QPoint& pos) const
{
    if (!drawsOwnFrame() || m_border != BorderStyle::Sizable || ownBorderWidth() <= 1)
        return {};
    Qt::Edges edges;
    const int grip = std::max(kResizeGrip, ownBorderWidth());
    if (pos.x() < grip)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - grip)
        edges |= Qt::RightEdge;
    if (pos.y() < ownBorderWidth())
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - grip)
        edges |= Qt::BottomEdge;
    // Along the caption bar only the outer border resizes.
    if (ownCaptionRect().contains(pos) && (edges & (Qt::LeftEdge | Qt::RightEdge)) &&
        pos.x() >= ownBorderWidth() && pos.x() < width() - ownBorderWidth())
        edges &= ~(Qt::LeftEdge | Qt::RightEdge);
    return edges;
}

void Form::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !drawsOwnFrame()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    QWindow* window = windowHandle();
    // Under X11 the window follows a dragged caption or edge by itself: handing the drag to
    // the window manager loses it when the manager's pointer grab comes too late, as it does
    // on a busy machine, and a manager told that the window offers no functions of its own
    // (see the Motif hints) refuses it. Elsewhere (Wayland) only the compositor can move or
    // resize a window.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (const Qt::Edges edges = resizeEdgesAt(pos); edges && window) {
        if (x11 || !window->startSystemResize(edges)) {
            m_resizeEdges = edges;
            m_dragOffset = event->globalPosition().toPoint();
            m_resizeFrom = geometry();
        }
        return;
    }
    if (ownCaptionRect().contains(pos)) {
        if (x11 || !window || !window->startSystemMove()) {
            m_dragging = true;
            m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void Form::mouseMoveEvent(QMouseEvent* event)
{
    if (m_resizeEdges) {
        if (event->buttons() & Qt::LeftButton) {
            resizeByDrag(event->globalPosition().toPoint() - m_dragOffset);
            return;
        }
        m_resizeEdges = {};
    }
    if (m_dragging) {
        if (event->buttons() & Qt::LeftButton) {
            move(event->globalPosition().toPoint() - m_dragOffset);
            return;
        }
        m_dragging = false;
    }
    const Qt::Edges edges = resizeEdgesAt(event->position().toPoint());
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void Form::resizeByDrag(const QPoint& by)
{
    // The edges that were not dragged stay where they are; the window keeps room for its
    // frame and caption bar.
    const QMargins m = nonClientMargins();
    const int leastWidth = m.left() + m.right() + 1, leastHeight = m.top() + m.bottom() + 1;
    QRect g = m_resizeFrom;
    if (m_resizeEdges & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + by.x(), g.right() + 1 - leastWidth));
    if (m_resizeEdges & Qt::RightEdge)
        g.setRight(std::max(g.right() + by.x(), g.left() + leastWidth - 1));
    if (m_resizeEdges & Qt::TopEdge)
        g.setTop(std::min(g.top() + by.y(), g.bottom() + 1 - leastHeight));
    if (m_resizeEdges & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + by.y(), g.top() + leastHeight - 1));
    setGeometry(g);
}

void Form::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizeEdges && event->button() == Qt::LeftButton) {
        m_resizeEdges = {};
        return;
    }
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Form::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window with a caption bar can be moved by the user; Left and Top follow it, so that
    // a later change of its size leaves it where the user put it.
    if (m_applyingGeometry || !m_captionBar || !isVisible() || m_rect.isNull())
        return;
    const QPoint at = frameGeometry().topLeft();
    if (at.x() != toPixelsX(Left()) || at.y() != toPixelsY(Top()))
        m_rect.moveTopLeft(QPointF(at.x() * m_tppX, at.y() * m_tppY));
}

} // namespace kestrel::forms
