// The bar.
#pragma once

#include "bar/Gauge.h"
#include "platform/Platform.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "programs/ProgramIcons.h"
#include "setup/form3.h"

#include <optional>

namespace kestrel {

struct App;
class ProgramDropTarget;

namespace forms {
class Beat;
class Command3D;
class Label;
class Panel3D;
class PictureBox;
class Timer;
} // namespace forms

// The bar: a strip one caption high across the top or bottom edge of the screen, above all
// other windows, with a first row of accessory and function buttons and a second row of 21
// program buttons that shows while the bar is expanded.
class Form1 : public forms::Form, public ProgramButtons, public SetupSettingsView
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Form1";
    static constexpr int kFirstProgramButton = 21;
    static constexpr int kLastProgramButton = 41;

    explicit Form1(App& app);

    forms::ControlArray<forms::Command3D> Command3D1;
    forms::Panel3D* Panel3D1;
    forms::Panel3D* Panel3D2;
    forms::Label* Label1;
    forms::PictureBox* Picture1;
    forms::Timer* Timer3;
    forms::Timer* Timer2;

    bool AtBottom() const { return m_atBottom; }
    DockEdge dockEdge() const { return m_atBottom ? DockEdge::Bottom : DockEdge::Top; }

    void Command3D1_Click(int index);
    void Panel3D1_DblClick();

    // The title panel and the gauge.
    void Command3D1_MouseMove(int index, int button, int shift, double x, double y);
    void Label1_MouseMove(int button, int shift, double x, double y);
    void Panel3D1_MouseMove(int button, int shift, double x, double y);
    void Panel3D2_MouseMove(int button, int shift, double x, double y);
    void Timer2_Timer();
    void Timer3_Timer();
    // The wake-up once a second that the gauge's Timer2 and the clock share.
    forms::Beat& beat() { return *m_beat; }

    // The right button opens the popup menu; on a program button it picks the slot first.
    void Command3D1_MouseDown(int index, int button, int shift, double x, double y);
    void Label1_MouseDown(int button, int shift, double x, double y);
    void Panel3D1_MouseDown(int button, int shift, double x, double y);
    void Panel3D2_MouseDown(int button, int shift, double x, double y);
    int LastFreeResources() const { return m_gauge.LastFreeResources(); }

    // Opens the address list modeless, centred.
    void openAddressList();

    // A maintenance button (3, 8 or 13): the due prompt for its job, modally, then the button
    // hides.
    void runMaintenance(int index);

    // Docking and expanding.
    void dockAtBottom();
    void dockAtTop();
    void expandOrCollapse();
    // Sets the bar's height and keeps its lower edge at the bottom of the screen when docked
    // there.
    void setBarHeight(double height);
    // Puts the bar back at the bottom edge for its current height, when docked there.
    void reDock();
    // The bar's screen changed size: the bar is placed for it again and docked at its edge.
    void screenChanged();

    // The program buttons as the icon loader draws on them: Picture1 and Command3D1(21..41).
    forms::PictureBox& iconSurface() override;
    QSize programPictureRoom(int slot) override;
    void setProgramPicture(int slot, const QImage& picture) override;

    // Ends the program from the bar, writing nothing.
    void quitProgram();

    // The setup dialog stored new settings: the clock shows its mode at once.
    void setupSettingsChanged() override;

protected:
    void Form_Load() override;
    void Form_KeyDown(int keyCode, int shift) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void applyDock();
    double screenHeightTwips() const;
    // Puts up a help text (none leaves the caption) until three seconds after the last move.
    void showHelpText(const std::optional<QString>& text);
    // Opens the popup menu that the hidden window menufrm carries, at the mouse.
    void showPopupMenu();
    // The desktop's active window or its title changed: the title panel follows at once,
    // unless a help text is up.
    void activeWindowChanged();

    App& m_app;
    bool m_atBottom = false;
    ResourceGauge m_gauge;
    forms::Beat* m_beat = nullptr;
    ProgramDropTarget* m_dropTarget;
};

} // namespace kestrel
