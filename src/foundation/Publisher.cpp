#include "foundation/Publisher.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

namespace kestrel {

using namespace forms;

PublisherLabel addPublisherLabel(Form& form, PictureBox* box, int first)
{
    auto name = [first](int i) { return QStringLiteral("Label%1").arg(first + i); };
    PublisherLabel p{};

    p.by = form.add<Label>(name(0), -1, {60, 30, 300, 165}, box);
    p.by->setTransparent(true);
    p.by->setFont(makeFont(QStringLiteral("Small Fonts"), 6, true));
    p.by->setCaption(QStringLiteral("by"));

    p.name = form.add<Label>(name(1), -1, {0, 15, 2325, 255}, box);
    p.name->setAlignment(Qt::AlignCenter);
    p.name->setTransparent(true);
    p.name->setForeColor(rgb(0, 0, 0x80));
    p.name->setFont(makeFont(QStringLiteral("MS Serif"), 9.75, true));
    p.name->setCaption(kPublisherName);

    p.line = form.add<Label>(name(2), -1, {0, 270, 2325, 240}, box);
    p.line->setAlignment(Qt::AlignCenter);
    p.line->setTransparent(true);
    p.line->setForeColor(rgb(0x80, 0, 0));
    p.line->setFont(makeFont(QStringLiteral("MS Serif"), 8.25, true));
    p.line->setCaption(kPublisherLine);
    return p;
}

} // namespace kestrel
