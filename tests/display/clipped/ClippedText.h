#pragma once

#include <QString>
#include <ostream>
#include <vector>

namespace kestrel::forms {
class Form;
}

namespace kestrel::test {

// Something of a window the user cannot see whole.
struct Clipping
{
    // The control, as "Form3.Option3D2"; the window's name alone for its own caption.
    QString where;
    // The text cut, or empty for a control that reaches past its container.
    QString text;
    // How: "cut 5 px at the right", "elided", "3 px past the right of Frame3D2".
    QString how;
};

std::ostream& operator<<(std::ostream& out, const Clipping& c);

// The texts of the window, painted as it stands, that the user cannot read whole: every text
// whose ink its control or a container does not show, and every text that ends in an
// ellipsis.
std::vector<Clipping> clippedTexts(forms::Form& window);

// The controls of the window that reach past the inside of their container: over a frame's
// edge or a panel's bevel, or out of the window.
std::vector<Clipping> controlsOutside(forms::Form& window);

} // namespace kestrel::test
