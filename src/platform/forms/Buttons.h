#pragma once

#include "platform/forms/Control.h"

#include <QAbstractButton>
#include <QColor>
#include <vector>

namespace kestrel::forms {

// What option buttons and check boxes share: a caption beside an indicator, colours, and
// their own Click. The plain ones have the flat look of the old desktop, the 3-D ones a
// sunken indicator.
class ChoiceButton : public ControlWidget<QAbstractButton>
{
    Q_OBJECT
public:
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    ChoiceButton(QWidget* parent, Kind kind, bool threeD);
    bool clicksOnRelease() const override { return false; }
    void paintEvent(QPaintEvent* event) override;
    // Draws the indicator into r.
    virtual void drawIndicator(class QPainter& p, const QRect& r) const = 0;
    bool isThreeD() const { return m_threeD; }

private:
    bool m_threeD;
    QColor m_foreColor{0, 0, 0};
    QColor m_backColor{192, 192, 192};
};

// An option button. The option buttons added to the same container form a group: choosing
// one (by the user, the arrow keys, or setValue(true)) unchooses the others, and Click runs
// for the chosen one. Tab lands on the chosen button of a group only.
class OptionBase : public ChoiceButton
{
    Q_OBJECT
public:
    bool Value() const { return m_value; }
    void setValue(bool on);
    // The option buttons of this one's group, this one included, in tab order.
    std::vector<OptionBase*> group() const;

protected:
    OptionBase(QWidget* parent, Kind kind, bool threeD);
    bool takesTabNow() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawIndicator(QPainter& p, const QRect& r) const override;

private:
    bool m_value = false;
};

class OptionButton : public OptionBase
{
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent) : OptionBase(parent, Kind::OptionButton, false) {}
};

class Option3D : public OptionBase
{
    Q_OBJECT
public:
    explicit Option3D(QWidget* parent) : OptionBase(parent, Kind::Option3D, true) {}
};

// A check box: Value 0 unticked, 1 ticked, 2 greyed. A click (or Space) unticks a ticked
// box and ticks an unticked or greyed one; Click runs whenever the value changes, by the
// user or by code.
class CheckBase : public ChoiceButton
{
    Q_OBJECT
public:
    int Value() const { return m_value; }
    void setValue(int value);

protected:
    CheckBase(QWidget* parent, Kind kind, bool threeD);
    void drawIndicator(QPainter& p, const QRect& r) const override;

private:
    int m_value = 0;
};

class CheckBox : public CheckBase
{
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent) : CheckBase(parent, Kind::CheckBox, false) {}
};

class Check3D : public CheckBase
{
    Q_OBJECT
public:
    explicit Check3D(QWidget* parent) : CheckBase(parent, Kind::Check3D, true) {}
};

} // namespace kestrel::forms
