/*
 * Keeps a 16-bit range and its own copy of the value on top of Qt's slider, so that setters, keys
 * and a released thumb all meet in valueChanged, which raises Change once per new value.
 */
#include "platform/forms/ScrollBars.h"

#include <algorithm>

namespace kestrel::forms {

namespace {

int toShort(int v)
{
    return std::clamp(v, -32768, 32767);
}

} // namespace

HScrollBar::HScrollBar(QWidget* parent) : ControlWidget(Kind::HScrollBar, Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The thumb commits its value when it is let go; Scroll reports it meanwhile.
    setTracking(false);
    setSingleStep(1);
    setPageStep(1);
    applyRange();
    connect(this, &QAbstractSlider::valueChanged, this, [this](int v) {
        if (v == m_value)
            return;
        m_value = v;
        raiseChange();
    });
    connect(this, &QAbstractSlider::sliderMoved, this, [this] {
        if (onScroll)
            onScroll();
    });
}

void HScrollBar::applyRange()
{
    // Qt needs the smaller number first: Min 10 and Max 0 give the range 0 to 10. A value left
    // outside is moved by Qt, which then reports it through valueChanged.
    setRange(std::min(m_min, m_max), std::max(m_min, m_max));
}

void HScrollBar::setMin(int min)
{
    m_min = toShort(min);
    applyRange();
}

void HScrollBar::setMax(int max)
{
    m_max = toShort(max);
    applyRange();
}

int HScrollBar::Value() const
{
    return isSliderDown() ? sliderPosition() : m_value;
}

void HScrollBar::setValue(int value)
{
    QScrollBar::setValue(std::clamp(toShort(value), minimum(), maximum()));
}

void HScrollBar::setSmallChange(int step)
{
    setSingleStep(std::clamp(step, 1, 32767));
}

void HScrollBar::setLargeChange(int step)
{
    setPageStep(std::clamp(step, 1, 32767));
}

} // namespace kestrel::forms
