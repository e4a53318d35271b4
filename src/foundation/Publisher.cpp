#include "foundation/Publisher.h"

#include "platform/forms/ControlTable.h"

namespace kestrel {

using namespace forms;

PublisherLabel addPublisherLabel(Form& form, PictureBox* box, int first)
{
    auto name = [first](int i) { return QStringLiteral("Label%1").arg(first + i); };
    const QString in = box->controlName();
    PublisherLabel p{};
    // clang-format off
    form.addControls({
      // control  name     in  left, top, width, height  caption         font                tag  fore          back  style
        {p.by,    name(0), in, {60, 30, 300, 165},       "by",           {"Small Fonts", 6}, {},  {},           {},   Transparent},
        {p.name,  name(1), in, {0, 15, 2325, 255},       kPublisherName, {"MS Serif", 9.75}, {},  {0, 0, 0x80}, {},   Centred | Transparent},
        {p.line,  name(2), in, {0, 270, 2325, 240},      kPublisherLine, {"MS Serif", 8.25}, {},  {0x80, 0, 0}, {},   Centred | Transparent},
    });
    // clang-format on
    return p;
}

} // namespace kestrel
