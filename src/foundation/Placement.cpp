/*
 * Places windows in twips, converting the platform's pixel measures first; the window's tag
 * decides between centring and the bar's layout. The first placing scales the bar's controls from
 * the design size, later ones scale them from their present size, so PlaceForm must have run on
 * the bar before placeBarAgain. BarHeight in the shared values carries the height from one placing
 * to the next.
 */
#include "foundation/Placement.h"

#include "foundation/App.h"
#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

#include <cmath>

namespace kestrel {

namespace {

void scaleControls(forms::Form& w, double sx, double sy)
{
    for (forms::Control* c : w.controls()) {
        if (c->kind() == forms::Control::Kind::Timer)
            continue;
        c->Move(c->Left() * sx, c->Top() * sy, c->Width() * sx, c->Height() * sy);
    }
}

} // namespace

void PlaceForm(App& app, forms::Form& w)
{
    Platform& platform = app.platform;
    const double tppX = platform.twipsPerPixelX();
    const double tppY = platform.twipsPerPixelY();
    const double screenWidth = platform.screenSize().width() * tppX;
    const double screenHeight = platform.screenSize().height() * tppY;

    if (w.tag() != QLatin1String(kBarTag)) {
        w.setTop(screenHeight / 2 - w.Height() / 2);
        w.setLeft(screenWidth / 2 - w.Width() / 2);
        return;
    }

    // With 15 twips to a pixel, a screen 1920 pixels wide and a caption button of 18, b is 270 and
    // the bar is 28800 - 810 = 27990 wide.
    const double b = std::lround(platform.captionButtonWidth() * tppX);
    app.shared.BarHeight = static_cast<int>(std::lround(platform.captionHeight() * tppY));
    w.Move(b, -20, screenWidth - 3 * b, app.shared.BarHeight);
    platform.yield();

    scaleControls(w, w.Width() / kBarDesignWidth * kBarWidthCorrection,
                  w.Height() / kBarDesignHeight);
}

void placeBarAgain(App& app, forms::Form& w)
{
    Platform& platform = app.platform;
    const double tppX = platform.twipsPerPixelX();
    const double tppY = platform.twipsPerPixelY();
    const double screenWidth = platform.screenSize().width() * tppX;
    const double b = std::lround(platform.captionButtonWidth() * tppX);
    const int barHeight = static_cast<int>(std::lround(platform.captionHeight() * tppY));
    const double width = screenWidth - 3 * b;
    if (width <= 0)
        return; // no room for a bar: it stays as it was, to be placed again on a larger screen
    // Scaled from what the controls are now, as the first placing scaled them from design.
    const double sx = w.Width() > 0 ? width / w.Width() : 1;
    // The ratio compares caption heights, not window heights, so it also suits an expanded bar:
    // from 300 to 450 it is 1.5, and a bar expanded to 1200 becomes 1800. It must be taken before
    // BarHeight is overwritten.
    const double sy = app.shared.BarHeight > 0 ? double(barHeight) / app.shared.BarHeight : 1;
    app.shared.BarHeight = barHeight;
    w.Move(b, w.Top(), width, w.Height() * sy);
    scaleControls(w, sx, sy);
}

void MakeTopmost(App& app, forms::Form& w)
{
    app.platform.makeTopmost(&w);
}

void SelectAllText(forms::TextBox& t)
{
    t.setSelStart(0);
    t.setSelLength(650);
}

} // namespace kestrel
