#pragma once

#include "platform/forms/Control.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <initializer_list>
#include <vector>

class QMenuBar;

namespace kestrel {
class Platform;
}

namespace kestrel::forms {

class Menu;
class Timer;
struct ControlRow;

// A window described as a form: a top-level window with a tag, a rectangle in twips,
// a border style, colours, menus and an ordered list of named controls. Creating it and
// calling load() runs Form_Load; unload() closes and destroys it, so a later opening builds a
// new one and Form_Load runs again. Controls live as long as their form.
//
// The window's frame: a form with a control box gets the window manager's caption bar and
// the buttons it asks for (through the window-manager hints Qt sets from the window flags).
// A form with a caption bar but no control box draws its own caption bar, which holds the
// caption and nothing else, inside a frame of its own: window managers such as openbox draw
// their buttons whatever the hints say, and such a window must have none.
//
// Form.cpp holds the controls, menus, tab order, loading and unloading; FormFrame.cpp the
// window's style, geometry, own frame and caption bar; FormEvents.cpp how the events of the
// widgets reach the event procedures.
class Form : public QWidget
{
    Q_OBJECT
public:
    enum class BorderStyle
    {
        None,
        FixedSingle,
        Sizable,
        FixedDialog
    };
    // Why a form is being unloaded, as Form_QueryUnload is told.
    enum UnloadMode
    {
        // The window manager's close (the control box, Alt+F4) or QWidget::close().
        UnloadFromControlMenu = 0,
        // unload() called by the program.
        UnloadFromCode = 1,
        // The program ends; the unloading cannot be cancelled then.
        UnloadFromProgramEnd = 2
    };

    Form(Platform& platform, const QString& formName);
    ~Form() override;

    Platform& platform() const { return m_platform; }
    QString formName() const { return objectName(); }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Window style: border, whether a caption bar is drawn, and its buttons. Without a control
    // box there are no minimise and maximise buttons either, as with the old toolkit.
    void setWindowStyle(BorderStyle border, bool captionBar, bool controlBox = false,
                        bool minButton = false, bool maxButton = false);
    BorderStyle borderStyle() const { return m_border; }
    bool hasCaptionBar() const { return m_captionBar; }
    bool hasControlBox() const { return m_controlBox; }
    // Whether the form draws its frame and caption bar itself (see the class comment).
    bool drawsOwnCaption() const { return m_captionBar && !m_controlBox; }

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);

    // Outer rectangle of the window on the screen, in twips.
    double Left() const { return m_rect.x(); }
    double Top() const { return m_rect.y(); }
    double Width() const { return m_rect.width(); }
    double Height() const { return m_rect.height(); }
    void setLeft(double v) { Move(v, Top(), Width(), Height()); }
    void setTop(double v) { Move(Left(), v, Width(), Height()); }
    void setWidth(double v) { Move(Left(), Top(), v, Height()); }
    void setHeight(double v) { Move(Left(), Top(), Width(), v); }
    void Move(double left, double top, double width, double height);
    // Inner size in twips: the area the controls live in.
    double ScaleWidth() const;
    double ScaleHeight() const;

    double twipsPerPixelX() const { return m_tppX; }
    double twipsPerPixelY() const { return m_tppY; }
    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;

    // The widget inside the border that holds the controls.
    QWidget* client() const { return m_client; }

    // Controls in creation order, containers before what they contain.
    const std::vector<Control*>& controls() const { return m_controls; }
    // Finds a control by its name, "Label1" or "Command3D1(11)"; null when there is none.
    Control* control(const QString& controlName) const;
    // The control a widget shows; null for any other widget.
    Control* controlOf(const QWidget* widget) const;

    // Creates a control of kind T inside the container (the client area when null). The
    // container decides the option-button group: option buttons added to the form form one
    // group, even those that lie over a frame, and those added to a frame or picture another.
    template <class T>
    T* add(const QString& name, int index, const QRectF& twips, QWidget* container = nullptr)
    {
        auto* c = new T(container ? container : m_client);
        attach(c, name, index, twips);
        return c;
    }
    // Makes the controls of a window's control table (ControlTable.h) in the order of its rows,
    // each into the member or control array element its row names.
    void addControls(std::initializer_list<ControlRow> rows);
    Control* add(const ControlRow& row);
    Timer* addTimer(const QString& name, int intervalMs, bool enabled);
    // Adds a menu item under parent, or to the form's menu bar when parent is null. The
    // caption "-" makes a separator. The menu bar shows while one of its items is visible.
    Menu* addMenu(const QString& name, int index, const QString& caption, Menu* parent = nullptr);
    // Opens the items under menu (which may belong to another form, even a hidden one) as a
    // popup at the mouse pointer, or at (x, y) twips of this form's client area, and returns
    // when it has closed, after the chosen item's Click has run.
    void PopupMenu(Menu* menu);
    void PopupMenu(Menu* menu, double x, double y);

    // When set, key presses on any control of the form reach Form_KeyDown and Form_KeyPress
    // first.
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Enter presses the default button unless the focus is on a command button, which takes
    // Enter itself; Esc presses the cancel button. Null clears them.
    void setDefaultButton(Control* button);
    void setCancelButton(Control* button);
    Control* defaultButton() const { return m_defaultButton; }
    Control* cancelButton() const { return m_cancelButton; }

    // Runs Form_Load once.
    void load();
    bool isLoaded() const { return m_loaded; }
    bool isUnloaded() const { return m_unloaded; }
    void showModeless();
    // Shows the form modally and returns when it has been unloaded. The form is destroyed
    // only once the caller gets back to the event loop, so the caller may still read what
    // the window left behind in its controls and members right after this returns.
    void showModal();
    // Closes and destroys the form (later, from the event loop); it counts as gone at once.
    // Form_QueryUnload and Form_Unload run first and may cancel: then it returns false and
    // the form stays.
    bool unload();

signals:
    void unloaded();

protected:
    virtual void Form_Load() {}
    // Runs whenever the form becomes the program's active window: when first shown, when the
    // user comes back to it from another window of the program, and when a modal form it
    // opened closes. Coming back from another program is no activation, nor is coming back
    // from a message box or a file dialog.
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_KeyDown(int /*keyCode*/, int /*shift*/) {}
    virtual void Form_KeyPress(int& /*keyAscii*/) {}
    // Mouse events over the form's background (not over a control); twips of the client.
    virtual void Form_MouseDown(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {}
    virtual void Form_MouseMove(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {}
    virtual void Form_MouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {}
    virtual void Form_Click() {}
    virtual void Form_DblClick() {}
    // Run by every unloading, whatever closes the form: unload(), the window manager's close,
    // the end of the program. Setting cancel to non-zero keeps the form, except at the end
    // of the program. QueryUnload runs first and is told why.
    virtual void Form_QueryUnload(int& /*cancel*/, int /*unloadMode*/) {}
    virtual void Form_Unload(int& /*cancel*/) {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

    // Frame sizes in pixels that the window manager or our own frame adds around the client,
    // the menu bar not counted.
    QMargins nonClientMargins() const;

private:
    friend class Control;
    friend class Menu;
    // Command buttons take Enter themselves and raise Click when pressed.
    static bool isCommandButton(const Control* c);
    void attach(Control* control, const QString& name, int index, const QRectF& twips);
    void watch(QWidget* widget);
    void applyGeometry();
    void layoutInside(const QRect& inner);
    void updateMenuBar();
    void becomeActive();
    bool drawsOwnFrame() const;
    int ownBorderWidth() const;
    QRect ownCaptionRect() const;
    Qt::Edges resizeEdgesAt(const QPoint& pos) const;
    // Moves the dragged edges by the distance from where the drag began.
    void resizeByDrag(const QPoint& by);
    bool isFromInnerWidget(QWidget* w, QEvent* event) const;
    bool runUnload(int mode);
    void endOfProgram();
    bool handleKey(QWidget* w, Control* c, QKeyEvent* event);
    bool handleClientMouse(QEvent* event);
    void handleFocus(Control* c, QEvent* event);
    bool pressDefaultOrCancel(int qtKey, Control* focused);
    int tabIndexOf(const Control* control) const;
    void moveInTabOrder(Control* control, int index);
    Control* firstTabTarget() const;
    void popupAt(Menu* menu, const QPoint& globalPos);

    Platform& m_platform;
    QString m_tag;
    BorderStyle m_border = BorderStyle::Sizable;
    bool m_captionBar = true;
    bool m_controlBox = true;
    QColor m_backColor{192, 192, 192};
    QColor m_foreColor{0, 0, 0};
    QRectF m_rect;
    double m_tppX;
    double m_tppY;
    QWidget* m_client;
    QMenuBar* m_menuBar = nullptr;
    std::vector<Control*> m_controls;
    QHash<const QWidget*, Control*> m_byWidget;
    std::vector<Control*> m_tabOrder;
    Control* m_defaultButton = nullptr;
    Control* m_cancelButton = nullptr;
    Control* m_focused = nullptr;
    bool m_keyPreview = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_unloading = false;
    int m_modalDepth = 0;
    bool m_active = false;
    bool m_shownOnce = false;
    bool m_applyingGeometry = false;
    bool m_replayingKey = false;
    QKeyEvent* m_previewedKey = nullptr;
    // Dragging the own caption bar or frame where the window manager cannot move or resize the
    // window for us; while resizing, m_dragOffset is where the drag began.
    QPoint m_dragOffset;
    bool m_dragging = false;
    Qt::Edges m_resizeEdges;
    QRect m_resizeFrom;
};

} // namespace kestrel::forms
