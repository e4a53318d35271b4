#pragma once

namespace kestrel {

struct App;

namespace forms {
class Form;
class TextBox;
} // namespace forms

// The design size of the bar; its controls are laid out for it.
inline constexpr double kBarDesignWidth = 11115;
inline constexpr double kBarDesignHeight = 280;
inline constexpr double kBarWidthCorrection = 1.0085;
// The window tag that marks the bar.
inline constexpr const char* kBarTag = "sizeform";

// Centres a window on the screen; the bar instead is stretched across the top edge, made as
// high as a window caption (published as BarHeight) and its controls are scaled to fit.
void PlaceForm(App& app, forms::Form& window);

// The bar placed before, on a screen that changed: it gets the same place and width for the
// new screen and the caption height anew (BarHeight), its controls are scaled by the change,
// and an expanded bar stays expanded. Its vertical place is left to the bar's docking.
void placeBarAgain(App& app, forms::Form& bar);

// Keeps the window above all normal windows and shows it, without moving or sizing it.
void MakeTopmost(App& app, forms::Form& window);

// Selects the whole text of a text box.
void SelectAllText(forms::TextBox& text);

} // namespace kestrel
