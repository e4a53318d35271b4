#pragma once

#include <QString>

namespace kestrel {

namespace forms {
class Form;
class Label;
class PictureBox;
} // namespace forms

// The publisher's name as the splash and the information window show it, in two lines.
inline const QString kPublisherName = QStringLiteral("Kestrel");
inline const QString kPublisherLine = QStringLiteral("Desktop Tools");

// The publisher label: three labels in a grey picture box 2325 x 540 twips, a small "by" at
// the top left and the publisher's name centred in two lines.
struct PublisherLabel
{
    forms::Label* by;
    forms::Label* name;
    forms::Label* line;
};
// Adds the three labels to box, named "Label<first>" to "Label<first + 2>".
PublisherLabel addPublisherLabel(forms::Form& form, forms::PictureBox* box, int first);

} // namespace kestrel
