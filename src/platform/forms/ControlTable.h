#pragma once

#include "platform/forms/ControlArray.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menus.h"

#include <QAnyStringView>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <type_traits>

namespace kestrel::forms {

class HScrollBar;

// A face of the old desktop at a size in points.
struct FontSpec
{
    const char* face = nullptr;
    double points = 0;
    bool bold = true;
};

// The design properties a row names by a word; each belongs to the kinds it names.
enum ControlStyle : unsigned
{
    // Not visible, or not enabled, at the start.
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    // A label that fits its rectangle to its caption (keeping its centre when Centred).
    AutoSize = 1u << 2,
    // A label that shows what lies below it.
    Transparent = 1u << 3,
    // A label's caption wrapped at word ends, or centred.
    WordWrap = 1u << 4,
    Centred = 1u << 5,
    // A label or image with a single black line around it; a picture box without its border.
    Bordered = 1u << 6,
    NoBorder = 1u << 7,
    // An image stretched to its rectangle.
    Stretch = 1u << 8,
    // A list box that keeps its items sorted.
    Sorted = 1u << 9,
    // The chosen option button of its group; a ticked check box.
    Chosen = 1u << 10
};

struct ControlRow;

// Where a row's control goes: a member of the window, or an element of one of its control
// arrays. The member's type is the control's kind.
class ControlSlot
{
public:
    template <class T> ControlSlot(T*& member) : m_target(&member), m_make(&makeInto<T>) {}
    template <class T>
    ControlSlot(ControlArray<T>& array, int index)
        : m_target(&array), m_index(index), m_make(&makeInArray<T>)
    {}

    // Makes the control on form as the row describes it and stores it where it goes.
    Control* make(Form& form, const ControlRow& row) const
    {
        return m_make(form, row, m_target, m_index);
    }

private:
    using Maker = Control* (*)(Form&, const ControlRow&, void*, int);
    template <class T>
    static Control* makeInto(Form& form, const ControlRow& row, void* target, int)
    {
        T* c = build<T>(form, row, -1);
        *static_cast<T**>(target) = c;
        return c;
    }
    template <class T>
    static Control* makeInArray(Form& form, const ControlRow& row, void* target, int index)
    {
        T* c = build<T>(form, row, index);
        static_cast<ControlArray<T>*>(target)->add(index, c);
        return c;
    }
    template <class T> static T* build(Form& form, const ControlRow& row, int index);
    template <class T> static void apply(T& c, const ControlRow& row);

    void* m_target;
    int m_index = -1;
    Maker m_make;
};

// One control of a window's design, as a window's control table lists it: the member it goes
// into (which gives its kind), its name, the control it lies in (empty: the form; a menu
// item's: the menu it belongs to), its rectangle in twips inside that container (a line's:
// its end points x1, y1, x2, y2), its caption (a text box's or combo box's text), font and
// tag, then its fore and back colours (a line's or shape's border colour is its fore colour),
// the style words that apply, a picture (a resource path) and a description for screen
// readers where it has no caption. What is left out keeps the kind's default. A table keeps
// one row a line: the controls are made in its order, which is their tab order too.
struct ControlRow
{
    ControlSlot control;
    QAnyStringView name;
    QAnyStringView in = {};
    QRectF twips = {};
    QAnyStringView caption = {};
    FontSpec font = {};
    QAnyStringView tag = {};
    QColor fore = {};
    QColor back = {};
    unsigned style = 0;
    const char* picture = nullptr;
    QAnyStringView description = {};
};

// A row that names a container that is not there, or a property its kind does not have, is a
// fault of the table: it ends the program, and any test that opens the window shows it.
[[noreturn]] void rowFault(const ControlRow& row, const char* fault);

// A row's picture: an XPM file read by the toolkit's own XPM reader (Pictures.h), any other
// by Qt's image readers.
QImage rowPicture(const char* path);

template <class T> T* ControlSlot::build(Form& form, const ControlRow& row, int index)
{
    const QString name = row.name.toString();
    Control* container = row.in.isEmpty() ? nullptr : form.control(row.in.toString());
    if (!row.in.isEmpty() && !container)
        rowFault(row, "no such container");
    T* c;
    if constexpr (std::is_same_v<T, Menu>) {
        auto* parent = static_cast<Menu*>(container);
        if (container && container->kind() != Control::Kind::Menu)
            rowFault(row, "the container is no menu");
        c = form.addMenu(name, index, row.caption.toString(), parent);
    } else if constexpr (std::is_same_v<T, Timer>) {
        c = form.addTimer(name, 0, true);
    } else {
        QWidget* in = container ? container->widget() : nullptr;
        if (container && !in)
            rowFault(row, "no such container");
        if constexpr (std::is_same_v<T, Line>) {
            c = form.add<T>(name, index, {}, in);
            c->setPoints(row.twips.x(), row.twips.y(), row.twips.width(), row.twips.height());
        } else {
            c = form.add<T>(name, index, row.twips, in);
        }
    }
    apply(*c, row);
    return c;
}

template <class T> void ControlSlot::apply(T& c, const ControlRow& row)
{
    const unsigned style = row.style;
    // The font comes first and the caption after the look, so that a label that sizes itself
    // to its caption measures it as it is shown.
    if (row.font.face) {
        if constexpr (std::is_base_of_v<QWidget, T>)
            c.setFont(makeFont(QString::fromLatin1(row.font.face), row.font.points, row.font.bold));
        else
            rowFault(row, "its kind has no font");
    }
    if (row.fore.isValid()) {
        if constexpr (requires { c.setForeColor(row.fore); })
            c.setForeColor(row.fore);
        else if constexpr (requires { c.setBorderColor(row.fore); })
            c.setBorderColor(row.fore);
        else
            rowFault(row, "its kind has no fore colour");
    }
    if (row.back.isValid()) {
        if constexpr (requires { c.setBackColor(row.back); })
            c.setBackColor(row.back);
        else
            rowFault(row, "its kind has no back colour");
    }
    if constexpr (std::is_same_v<T, Label>) {
        if (style & Centred)
            c.setAlignment(Qt::AlignCenter);
        if (style & WordWrap)
            c.setWordWrap(true);
        if (style & Transparent)
            c.setTransparent(true);
        if (style & Bordered)
            c.setBorderStyle(1);
        if (style & AutoSize)
            c.setAutoSize(true);
    } else if (style & (Centred | WordWrap | Transparent | AutoSize)) {
        rowFault(row, "only a label sizes, wraps, centres or shows through");
    }
    if constexpr (std::is_same_v<T, Image>) {
        if (style & Bordered)
            c.setBorder(true);
        if (style & Stretch)
            c.setStretch(true);
    } else if constexpr (std::is_same_v<T, PictureBox>) {
        if (style & NoBorder)
            c.setBorder(false);
    } else if constexpr (!std::is_same_v<T, Label>) {
        if (style & (Bordered | NoBorder | Stretch))
            rowFault(row, "its kind has no such border or stretch");
    }
    if (style & Sorted) {
        if constexpr (requires { c.setSorted(true); })
            c.setSorted(true);
        else
            rowFault(row, "its kind is not sorted");
    }
    if (row.picture) {
        if constexpr (requires { c.setPicture(QImage()); })
            c.setPicture(rowPicture(row.picture));
        else
            rowFault(row, "its kind has no picture");
    }
    if (!row.caption.isEmpty() && !std::is_same_v<T, Menu>) {
        if constexpr (requires { c.setCaption(QString()); })
            c.setCaption(row.caption.toString());
        else if constexpr (requires { c.setText(QString()); })
            c.setText(row.caption.toString());
        else
            rowFault(row, "its kind has no caption");
    }
    if (!row.tag.isEmpty())
        c.setTag(row.tag.toString());
    if (!row.description.isEmpty())
        c.setDescription(row.description.toString());
    if (style & Chosen) {
        if constexpr (requires { c.setValue(true); } && !std::is_same_v<T, HScrollBar>)
            c.setValue(true);
        else
            rowFault(row, "its kind is not chosen");
    }
    if (style & Hidden)
        c.setVisible(false);
    if (style & Disabled)
        c.setEnabled(false);
}

} // namespace kestrel::forms
