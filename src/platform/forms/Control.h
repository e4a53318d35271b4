#pragma once

#include <QPoint>
#include <QRectF>
#include <QString>
#include <functional>
#include <utility>

class QWidget;
class QObject;

namespace kestrel::forms {

class Form;

// Mouse buttons and shift state as window events report them.
enum MouseButton
{
    LeftButton = 1,
    RightButton = 2,
    MiddleButton = 4
};
enum ShiftState
{
    ShiftMask = 1,
    CtrlMask = 2,
    AltMask = 4
};

// What every control of a form has: a name (with its index inside a control array), a tag,
// a rectangle in twips relative to its container, and the event procedures the form wires.
// Concrete controls are Qt widgets that derive from ControlWidget below; timers and menus,
// which show no widget of their own, are plain objects that also derive from this.
class Control
{
public:
    enum class Kind
    {
        Label,
        TextBox,
        CommandButton,
        PictureBox,
        Image,
        Line,
        Timer,
        Panel3D,
        Command3D,
        OptionButton,
        CheckBox,
        Option3D,
        Check3D,
        Frame3D,
        Shape,
        ListBox,
        ComboBox,
        HScrollBar,
        DriveList,
        DirList,
        FileList,
        Menu
    };

    explicit Control(Kind kind) : m_kind(kind) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return m_kind; }
    // The widget that shows the control; timers and menus have none.
    virtual QWidget* widget() { return nullptr; }
    virtual const QWidget* widget() const { return nullptr; }
    virtual QObject* object() = 0;

    QString name() const { return m_name; }
    int index() const { return m_index; }
    // The name by which code and test drivers find it: "Command3D1(11)" or "Label1".
    QString controlName() const;

    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Position and size in twips, relative to the container.
    double Left() const { return m_rect.x(); }
    double Top() const { return m_rect.y(); }
    double Width() const { return m_rect.width(); }
    double Height() const { return m_rect.height(); }
    QRectF twipsRect() const { return m_rect; }
    void setLeft(double v) { Move(v, Top(), Width(), Height()); }
    void setTop(double v) { Move(Left(), v, Width(), Height()); }
    void setWidth(double v) { Move(Left(), Top(), v, Height()); }
    void setHeight(double v) { Move(Left(), Top(), Width(), v); }
    // Moves and sizes the control in one operation.
    void Move(double left, double top, double width, double height);

    virtual bool Visible() const;
    virtual void setVisible(bool visible);
    virtual bool Enabled() const;
    virtual void setEnabled(bool enabled);

    // A short text that names the control's action where it has no caption, for screen
    // readers and test drivers.
    void setDescription(const QString& description);
    QString description() const { return m_description; }

    // The tab order: the control's place among the form's controls that have one, from 0.
    // Setting it moves the control to that place and renumbers the others, as the old
    // toolkit did; controls get their places in the order they are created. Images, shapes,
    // lines, timers and menus have none (-1).
    int TabIndex() const;
    void setTabIndex(int index);
    // Whether Tab stops here; a control that cannot take the focus is passed over anyway.
    bool TabStop() const { return m_tabStop; }
    void setTabStop(bool on) { m_tabStop = on; }
    // Gives the control the keyboard focus; a hidden or disabled control cannot take it.
    void SetFocus();
    bool hasTabIndex() const;
    // Whether Tab and Shift+Tab may land here now: a visible, enabled control that takes the
    // focus and stops at tabs.
    bool isTabTarget() const;

    // Event procedures; coordinates are twips inside the control.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;
    // The focus arrives or leaves; switching to another program and back is neither.
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    // A key goes down or up: the key code (Keys.h) and the shift state. Setting the code to
    // 0 in KeyDown keeps the key from the control (and there is no KeyPress then).
    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyCode, int shift)> onKeyUp;
    // A character is typed: its code (13 Enter, 8 Backspace, 27 Esc, else the character).
    // The handler may replace the code, or set it to 0 to discard the character.
    std::function<void(int& keyAscii)> onKeyPress;
    // The control's text or value changed, by the user or by code.
    std::function<void()> onChange;

    Form* form() const { return m_form; }

protected:
    // Recomputes the pixel geometry of the widget from the twips rectangle.
    virtual void applyGeometry();
    // Called when the caption changes, so the accessible name follows it.
    void updateAccessibleName(const QString& caption);
    // Called once the control belongs to its form and has its name.
    virtual void attached() {}
    // Where the twips origin of controls inside this one lies, in pixels of its widget.
    virtual QPoint childOrigin() const { return {}; }
    // Whether a left button release inside the control is its Click; controls that know
    // better when they are clicked (buttons, lists, scroll bars) raise Click themselves.
    virtual bool clicksOnRelease() const { return true; }
    // Whether Tab may land on this control when it is otherwise a tab target; an option
    // button is one only as the chosen one of its group.
    virtual bool takesTabNow() const { return true; }

    void raiseClick()
    {
        if (onClick)
            onClick();
    }
    void raiseChange()
    {
        if (onChange)
            onChange();
    }

private:
    friend class Form;
    Kind m_kind;
    Form* m_form = nullptr;
    QString m_name;
    int m_index = -1;
    QString m_tag;
    QString m_description;
    QString m_caption;
    QRectF m_rect;
    bool m_tabStop = true;
};

// A control shown by a widget of class W: the widget and the control are one object.
template <class W> class ControlWidget : public W, public Control
{
public:
    QWidget* widget() override { return this; }
    const QWidget* widget() const override { return this; }
    QObject* object() override { return this; }
    // Visible and Enabled are the control's; the widget follows.
    using Control::setEnabled;
    using Control::setVisible;

protected:
    // The arguments after kind are the widget's.
    template <class... Args>
    explicit ControlWidget(Kind kind, Args&&... args)
        : W(std::forward<Args>(args)...), Control(kind)
    {}
};

} // namespace kestrel::forms
