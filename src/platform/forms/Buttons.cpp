/*
 * Paints option buttons and check boxes by hand, keeps their values and reports them to screen
 * readers. A mouse or key click, or a screen reader's action, reaches setValue through Qt's
 * clicked signal; code and the arrow keys call setValue directly. There a real change is stored,
 * repainted and announced before any Click runs. Option buttons look up their group afresh from
 * the form's controls each time, so no list of members has to be kept in step.
 */
#include "platform/forms/Buttons.h"

#include "platform/forms/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace kestrel::forms {

namespace {

constexpr int kIndicator = 13;
constexpr int kGap = 4;
const QColor kShadow(128, 128, 128);
const QColor kHighlight(255, 255, 255);
const QColor kFace(192, 192, 192);

// An option button or check box as a screen reader sees it: its role, whether it is chosen,
// and the action that clicks it. The widgets keep their value themselves rather than as a
// checkable button, so Qt would take them for push buttons.
class ChoiceAccessible : public QAccessibleWidget
{
public:
    explicit ChoiceAccessible(ChoiceButton* button)
        : QAccessibleWidget(button, dynamic_cast<OptionBase*>(button) ? QAccessible::RadioButton
                                                                      : QAccessible::CheckBox)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        if (const auto* option = dynamic_cast<const OptionBase*>(widget())) {
            s.checked = option->Value();
        } else if (const auto* check = dynamic_cast<const CheckBase*>(widget())) {
            s.checked = check->Value() == 1;
            s.checkStateMixed = check->Value() == 2;
        }
        s.pressed = static_cast<const ChoiceButton*>(widget())->isDown();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const ChoiceButton*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        // Press is taken as toggle, so either action goes through click() and the same path as the
        // mouse. On a disabled button both end here without effect.
        if (name == toggleAction() || name == pressAction()) {
            if (widget()->isEnabled())
                static_cast<ChoiceButton*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* choiceAccessible(const QString&, QObject* object)
{
    auto* button = qobject_cast<ChoiceButton*>(object);
    return button ? new ChoiceAccessible(button) : nullptr;
}

// Tells a screen reader that the button was chosen or unchosen.
void tellCheckedChanged(QWidget* button)
{
    // The event's state marks which flag changed, not its new value; a reader gets that from
    // state(). So the same event serves choosing and unchoosing, and the value must be stored
    // before this is called.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

ChoiceButton::ChoiceButton(QWidget* parent, Kind kind, bool threeD)
    : ControlWidget(kind, parent), m_threeD(threeD)
{
    // A static local is initialised once, so the first button built installs the factory and later
    // ones do not add it again.
    static const bool accessible = (QAccessible::installFactory(choiceAccessible), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle, so Qt need not clear the background first; a paint
    // that left gaps would show stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChoiceButton::setCaption(const QString& caption)
{
    setText(caption);
    updateAccessibleName(caption);
}

void ChoiceButton::setForeColor(const QColor& color)
{
    m_foreColor = color;
    update();
}

void ChoiceButton::setBackColor(const QColor& color)
{
    m_backColor = color;
    update();
}

QSize ChoiceButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, QAbstractButton::text());
    // A caption measuring 40 by 16 gives 13 + 4 + 40 + 2 = 59 wide and max(13, 16) + 2 = 18 high.
    return {kIndicator + kGap + text.width() + 2, std::max(kIndicator, text.height()) + 2};
}

void ChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    const QRect box(0, (height() - kIndicator) / 2, kIndicator, kIndicator);
    drawIndicator(p, box);

    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    const QRect area = rect().adjusted(kIndicator + kGap, 0, 0, 0);
    p.setFont(font());
    if (isEnabled()) {
        p.setPen(m_foreColor);
        p.drawText(area, flags, text());
    } else {
        // The light copy goes down first, one pixel right and below, and the grey text over it;
        // the other order would let the light copy cover the grey.
        p.setPen(kHighlight);
        p.drawText(area.translated(1, 1), flags, text());
        p.setPen(kShadow);
        p.drawText(area, flags, text());
    }
    if (hasFocus()) {
        // The focus frame goes round the visible text, not round leading blanks.
        const QString shown = text();
        qsizetype first = 0;
        while (first < shown.size() && shown.at(first).isSpace())
            ++first;
        if (first < shown.size()) {
            const QFontMetrics fm = fontMetrics();
            // Measured without its leading blanks, the text sits at the left edge of the area, so
            // the frame is then moved right by the width of those blanks.
            QRect frame = fm.boundingRect(area, flags, shown.mid(first));
            frame.translate(fm.horizontalAdvance(shown.left(first)), 0);
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(frame.adjusted(-1, 0, 1, 0).intersected(rect().adjusted(0, 0, -1, -1)));
        }
    }
}

OptionBase::OptionBase(QWidget* parent, Kind kind, bool threeD) : ChoiceButton(parent, kind, threeD)
{
    // A click on the button already chosen changes nothing in setValue and so raises no Click.
    connect(this, &QAbstractButton::clicked, this, [this] { setValue(true); });
}

std::vector<OptionBase*> OptionBase::group() const
{
    std::vector<OptionBase*> members;
    // Without a form there are no siblings to look up, so the button is a group of one.
    if (!form()) {
        members.push_back(const_cast<OptionBase*>(this));
        return members;
    }
    for (Control* c : form()->controls())
        if (auto* o = dynamic_cast<OptionBase*>(c); o && o->parentWidget() == parentWidget())
            members.push_back(o);
    std::stable_sort(members.begin(), members.end(), [](const OptionBase* a, const OptionBase* b) {
        return a->TabIndex() < b->TabIndex();
    });
    return members;
}

// This button is chosen first and the others are then cleared directly, not through setValue, so
// Click comes once and last, when the rest of the group is already cleared. setValue(false) clears
// this one alone, leaves the group with none chosen and raises no Click.
void OptionBase::setValue(bool on)
{
    if (on == m_value)
        return;
    m_value = on;
    update();
    tellCheckedChanged(this);
    if (!on)
        return;
    for (OptionBase* other : group()) {
        if (other != this && other->m_value) {
            other->m_value = false;
            other->update();
            tellCheckedChanged(other);
        }
    }
    raiseClick();
}

bool OptionBase::takesTabNow() const
{
    if (m_value)
        return true;
    const auto members = group();
    const auto usable = [this](const OptionBase* o) {
        return o->isVisibleTo(form()) && o->isEnabled() && o->TabStop();
    };
    // A chosen button that is hidden, disabled or no tab stop does not count, as Tab would then
    // find no way into the group.
    if (std::any_of(members.begin(), members.end(),
                    [&](const OptionBase* o) { return o->m_value && usable(o); }))
        return false;
    // None of the group is chosen: Tab stops at its first button.
    auto first = std::find_if(members.begin(), members.end(), usable);
    return first != members.end() && *first == this;
}

void OptionBase::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)
        step = 1;
    else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Left)
        step = -1;
    if (step == 0) {
        ChoiceButton::keyPressEvent(event);
        return;
    }
    // The arrow keys choose the next button of the group, round the end.
    const auto members = group();
    const int n = static_cast<int>(members.size());
    const int at =
        static_cast<int>(std::find(members.begin(), members.end(), this) - members.begin());
    for (int i = 1; i < n; ++i) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: from 0 of 3 going up, (-1 % 3 + 3) % 3 = 2, the last button.
        OptionBase* next = members[static_cast<std::size_t>(((at + step * i) % n + n) % n)];
        if (next->isVisibleTo(form()) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            next->setValue(true);
            break;
        }
    }
    // Accepted even when no other button could be chosen, so the arrow does not travel on to the
    // parent.
    event->accept();
}

void OptionBase::drawIndicator(QPainter& p, const QRect& r) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = isEnabled() && !isDown() ? kHighlight : kFace;
    if (isThreeD()) {
        // A sunken ring: dark above and left, light below and right.
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kShadow, 1));
        // Angles are sixteenths of a degree, counter-clockwise from three o'clock: from 45 degrees
        // over 180 covers the upper left half, from 225 the lower right.
        p.drawArc(c, 45 * 16, 180 * 16);
        p.setPen(QPen(kHighlight, 1));
        p.drawArc(c, 225 * 16, 180 * 16);
        const QRectF inner = c.adjusted(1, 1, -1, -1);
        p.setPen(QPen(Qt::black, 1));
        p.drawArc(inner, 45 * 16, 180 * 16);
        p.setPen(QPen(kFace, 1));
        p.drawArc(inner, 225 * 16, 180 * 16);
    } else {
        p.setBrush(fill);
        p.setPen(QPen(isEnabled() ? Qt::black : kShadow, 1));
        p.drawEllipse(c);
    }
    if (m_value) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? Qt::black : kShadow);
        // QRectF keeps the true middle, 6.5 in a box of 13, where QRect's centre would round to 6
        // and set the dot off to one side.
        p.drawEllipse(QRectF(r).center(), 2.5, 2.5);
    }
    p.restore();
}

CheckBase::CheckBase(QWidget* parent, Kind kind, bool threeD) : ChoiceButton(parent, kind, threeD)
{
    connect(this, &QAbstractButton::clicked, this, [this] { setValue(m_value == 1 ? 0 : 1); });
}

void CheckBase::setValue(int value)
{
    // Out-of-range values go to the nearest end: 5 becomes 2, -1 becomes 0. Clamping before the
    // comparison means that 5 on a greyed box is no change and raises no Click.
    value = std::clamp(value, 0, 2);
    if (value == m_value)
        return;
    m_value = value;
    update();
    tellCheckedChanged(this);
    raiseClick();
}

void CheckBase::drawIndicator(QPainter& p, const QRect& r) const
{
    p.save();
    const QColor mark = isEnabled() && m_value != 2 ? Qt::black : kShadow;
    const QColor fill = isEnabled() && !isDown() && m_value != 2 ? kHighlight : kFace;
    QRect inside;
    if (isThreeD()) {
        p.fillRect(r, fill);
        p.setPen(kShadow);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(kHighlight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        const QRect in = r.adjusted(1, 1, -1, -1);
        p.setPen(Qt::black);
        p.drawLine(in.topLeft(), in.topRight());
        p.drawLine(in.topLeft(), in.bottomLeft());
        p.setPen(kFace);
        p.drawLine(in.bottomLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomRight());
        inside = in.adjusted(1, 1, -1, -1);
        if (m_value != 0) {
            // A tick.
            p.setPen(QPen(mark, 2));
            // With r at 0, 0 and 13 wide, inside runs from 2 to 10: the tick goes from (3, 6) down
            // to (6, 9) and up to (9, 3).
            const QPoint a(inside.left() + 1, inside.top() + inside.height() / 2);
            const QPoint b(inside.left() + inside.width() / 3 + 1, inside.bottom() - 1);
            const QPoint c(inside.right() - 1, inside.top() + 1);
            p.drawLine(a, b);
            p.drawLine(b, c);
        }
    } else {
        p.fillRect(r, fill);
        p.setPen(isEnabled() ? Qt::black : kShadow);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        inside = r.adjusted(2, 2, -3, -3);
        if (m_value != 0) {
            // A cross, as on the old desktop.
            p.setPen(mark);
            p.drawLine(inside.topLeft(), inside.bottomRight());
            p.drawLine(inside.bottomLeft(), inside.topRight());
        }
    }
    p.restore();
}

} // namespace kestrel::forms
