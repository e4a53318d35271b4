#include "ClippedText.h"

#include "TextRecorder.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frames.h"
#include "platform/forms/ThreeD.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <cmath>
#include <map>

namespace kestrel::test {

using namespace forms;

namespace {

// A glyph's outermost column of pixels is a faint edge of anti-aliasing: a text cut by no
// more than that is still read whole.
constexpr double kFade = 1.0;

// The pixels the ink covers, less its faint edge.
QRect inkPixels(const QRectF& ink)
{
    const int left = int(std::floor(ink.left() + kFade));
    const int top = int(std::floor(ink.top() + kFade));
    const int right = int(std::ceil(ink.right() - kFade));
    const int bottom = int(std::ceil(ink.bottom() - kFade));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A list's rows above and below its viewport are scrolled away, not cut off: the user scrolls
// to them. So is the end of a text box's text that is longer than the box, but not its start:
// a box shows its text from the start.
bool scrolledAway(QWidget* widget, const QRect& ink, const QRect& visible)
{
    const bool onlyAbove = ink.left() >= visible.left() && ink.right() <= visible.right();
    if (auto* view = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        view && view->viewport() == widget && view->verticalScrollBar()->maximum() > 0)
        return onlyAbove;
    if (qobject_cast<QLineEdit*>(widget))
        return ink.left() >= visible.left() && ink.top() >= visible.top() &&
               ink.bottom() <= visible.bottom();
    return false;
}

// How far inner reaches past outer on each side, as "3 px at the right, 1 px at the bottom".
QStringList sidesPast(const QRect& inner, const QRect& outer)
{
    QStringList sides;
    const auto add = [&sides](int px, const char* side) {
        if (px > 0)
            sides << QStringLiteral("%1 px at the %2").arg(px).arg(QLatin1String(side));
    };
    add(outer.left() - inner.left(), "left");
    add(inner.right() - outer.right(), "right");
    add(outer.top() - inner.top(), "top");
    add(inner.bottom() - outer.bottom(), "bottom");
    return sides;
}

// The control a widget belongs to: itself or the nearest of its parents that is one.
Control* controlOf(Form& window, QWidget* widget)
{
    for (QWidget* w = widget; w && w != &window; w = w->parentWidget())
        if (Control* c = window.controlOf(w))
            return c;
    return nullptr;
}

QString whereOf(Form& window, Control* control)
{
    return control ? window.formName() + QLatin1Char('.') + control->controlName()
                   : window.formName();
}

// The inside of a container: where the controls it holds belong, in its own pixels.
QRect insideOf(Form& window, QWidget* container)
{
    if (auto* frame = dynamic_cast<Frame3D*>(container))
        return frame->insideRect();
    if (auto* panel = dynamic_cast<Panel3D*>(container))
        return panel->insideRect();
    if (auto* picture = dynamic_cast<PictureBox*>(container))
        return picture->insideRect();
    (void)window;
    return container->rect();
}

QString containerName(Form& window, QWidget* container)
{
    if (Control* c = window.controlOf(container))
        return c->controlName();
    return container == window.client() ? QStringLiteral("the window") : container->objectName();
}

// An ellipsis at the end hides the end of a text, whatever it was. One in the middle is the
// window's own shortening of a name too long for any room (a path, a mount point), which
// keeps its two ends.
bool endsElided(const QString& text)
{
    const qsizetype at = text.lastIndexOf(QChar(0x2026));
    return at >= 0 && text.mid(at + 1).trimmed().isEmpty();
}

bool isTransparentLabel(QWidget* w)
{
    auto* label = qobject_cast<QLabel*>(w);
    return label && !label->autoFillBackground();
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Clipping& c)
{
    out << c.where.toStdString();
    if (!c.text.isEmpty())
        out << " \"" << c.text.toStdString() << '"';
    return out << ": " << c.how.toStdString();
}

std::vector<Clipping> clippedTexts(Form& window)
{
    std::vector<Clipping> found;
    for (const DrawnText& t : recordTexts(&window)) {
        if (!t.widget || t.ink.isEmpty())
            continue;
        Control* control = controlOf(window, t.widget);
        const QString where = whereOf(window, control);
        if (endsElided(t.text))
            found.push_back({where, t.text, QStringLiteral("elided")});
        const QRect ink = inkPixels(t.ink);
        if (ink.isEmpty())
            continue;
        // A text the painter let nothing of through was not drawn: the unselected pass over a
        // selected text, a column beyond the edge of a list.
        if (!t.visible.intersects(ink))
            continue;
        const QRegion cut = QRegion(ink) - t.visible;
        if (cut.isEmpty() || scrolledAway(t.widget, ink, t.visible.boundingRect()))
            continue;
        const QStringList sides = sidesPast(ink, t.visible.boundingRect());
        found.push_back({where, t.text,
                         sides.isEmpty()
                             ? QStringLiteral("partly covered")
                             : QStringLiteral("cut ") + sides.join(QStringLiteral(", "))});
    }
    return found;
}

std::vector<Clipping> controlsOutside(Form& window)
{
    // A transparent label lets the edge it lies over show through: only its ink can cover it.
    std::map<QWidget*, QRect> labelInk;
    for (const DrawnText& t : recordTexts(&window))
        if (t.widget && isTransparentLabel(t.widget) && !t.ink.isEmpty())
            labelInk[t.widget] |= inkPixels(t.ink);

    std::vector<Clipping> found;
    for (Control* control : window.controls()) {
        QWidget* w = control->widget();
        if (!w || !w->isVisibleTo(&window) || !w->parentWidget())
            continue;
        QWidget* container = w->parentWidget();
        QRect extent = w->geometry();
        if (isTransparentLabel(w)) {
            if (!labelInk.count(w))
                continue;
            const QPoint origin = container->mapFrom(&window, QPoint());
            extent = labelInk[w].translated(origin);
        }
        const QStringList sides = sidesPast(extent, insideOf(window, container));
        if (!sides.isEmpty())
            found.push_back({whereOf(window, control), QString(),
                             sides.join(QStringLiteral(", ")) +
                                 QStringLiteral(" past the inside of ") +
                                 containerName(window, container)});
    }
    return found;
}

} // namespace kestrel::test
