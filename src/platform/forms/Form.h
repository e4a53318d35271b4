#pragma once

#include "platform/forms/Control.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <vector>

namespace kestrel {
class Platform;
}

namespace kestrel::forms {

class Timer;

// A window described as a form: a top-level window with a tag, a rectangle in twips,
// a border style, colours and an ordered list of named controls. Creating it and calling
// load() runs Form_Load; unload() closes and destroys it, so a later opening builds a new
// one and Form_Load runs again.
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

    Form(Platform& platform, const QString& formName);
    ~Form() override;

    Platform& platform() const { return m_platform; }
    QString formName() const { return objectName(); }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Window style: border, whether a caption bar is drawn, and its buttons.
    void setWindowStyle(BorderStyle border, bool captionBar, bool controlBox = false,
                        bool minButton = false, bool maxButton = false);
    BorderStyle borderStyle() const { return m_border; }
    bool hasCaptionBar() const { return m_captionBar; }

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

    // Creates a control of kind T inside the container (the client area when null).
    template <class T>
    T* add(const QString& name, int index, const QRectF& twips, QWidget* container = nullptr)
    {
        auto* c = new T(container ? container : m_client);
        attach(c, name, index, twips);
        return c;
    }
    Timer* addTimer(const QString& name, int intervalMs, bool enabled);

    // When set, key presses on any control of the form reach Form_KeyDown first.
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Runs Form_Load once.
    void load();
    bool isLoaded() const { return m_loaded; }
    bool isUnloaded() const { return m_unloaded; }
    void showModeless();
    // Shows the form modally; returns when it has been unloaded.
    void showModal();
    // Closes and destroys the form (later, from the event loop); it counts as gone at once.
    void unload();

signals:
    void unloaded();

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_KeyDown(int /*keyCode*/, int /*shift*/) {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Frame sizes in pixels that the window manager or our own border adds around the client.
    QMargins nonClientMargins() const;

private:
    void attach(Control* control, const QString& name, int index, const QRectF& twips);
    void applyGeometry();
    void becomeActive();
    bool drawsOwnBorder() const;
    bool isFromInnerControl(QWidget* w, QEvent* event) const;

    Platform& m_platform;
    QString m_tag;
    BorderStyle m_border = BorderStyle::Sizable;
    bool m_captionBar = true;
    QColor m_backColor{192, 192, 192};
    QColor m_foreColor{0, 0, 0};
    QRectF m_rect;
    double m_tppX;
    double m_tppY;
    QWidget* m_client;
    std::vector<Control*> m_controls;
    bool m_keyPreview = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_active = false;
    bool m_shownOnce = false;
    QKeyEvent* m_previewedKey = nullptr;
};

} // namespace kestrel::forms
