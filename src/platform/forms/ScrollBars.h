#pragma once

#include "platform/forms/Control.h"

#include <QScrollBar>
#include <functional>

namespace kestrel::forms {

// A horizontal scroll bar over the whole numbers Min to Max (16-bit, either way round; the
// smaller number is at the left end). Value stays inside that range whatever is set: a value
// or range outside it is moved to the nearest end. Change runs whenever Value changes, by
// the arrows, the track, the keys, the released thumb, setValue or a new range; Scroll runs
// while the thumb is dragged, with Value following the thumb.
class HScrollBar : public ControlWidget<QScrollBar>
{
    Q_OBJECT
public:
    explicit HScrollBar(QWidget* parent);
    int Min() const { return m_min; }
    void setMin(int min);
    int Max() const { return m_max; }
    void setMax(int max);
    int Value() const;
    void setValue(int value);
    // The step of an arrow and of a click on the track.
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int step);
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int step);

    std::function<void()> onScroll;

protected:
    bool clicksOnRelease() const override { return false; }

private:
    void applyRange();
    int m_min = 0;
    int m_max = 32767;
    int m_value = 0;
};

} // namespace kestrel::forms
