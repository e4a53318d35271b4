// The address edit window.
#pragma once

#include "addressbook/AddressBook.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <array>
#include <optional>

namespace kestrel {

struct App;

namespace forms {
class Command3D;
class Label;
class TextBox;
} // namespace forms

// The edit window: the ten fields of one entry, saved into the White Pages or the Yellow
// Pages. "Add New" shows it as it is, "Edit" fills it from a stored record; saving or
// cancelling closes it.
class addr2 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "addr2";

    explicit addr2(App& app);

    forms::Label* Label1;
    forms::Label* Label2;
    forms::Label* Label3;
    forms::Label* Label4;
    forms::Label* Label10;
    forms::Label* Label5;
    forms::Label* Label6;
    forms::Label* Label7;
    forms::Label* Label9;
    forms::Label* Label8;
    forms::TextBox* Text1;
    forms::TextBox* Text2;
    forms::TextBox* Text3;
    forms::TextBox* Text4;
    forms::TextBox* Text10;
    forms::TextBox* Text5;
    forms::TextBox* Text6;
    forms::TextBox* Text7;
    forms::TextBox* Text8;
    forms::TextBox* Text9;
    forms::Label* Label11;
    forms::ControlArray<forms::Command3D> Command3D1;

    // The boxes in the order Enter walks through them, which is also the order of the
    // record's fields.
    const std::array<forms::TextBox*, 10>& boxes() const { return m_boxes; }

    // Fills the window with record k of a book for editing: the record number, the ten fields
    // as stored, and only that book's button enabled.
    void editRecord(int k, const AddressRecord& record, Book book);

    void Text_GotFocus(forms::TextBox* box);
    void Text_KeyPress(forms::TextBox* box, int& keyAscii);
    void Command3D1_Click(int index);

private:
    void createControls();
    // Refuses a pasted or dropped text that holds a character the book cannot store.
    void refuseForeignText(char32_t character);

    App& m_app;
    std::array<forms::TextBox*, 10> m_boxes{};
    // The record as it was when the edit began, to find it again if the book has changed.
    std::optional<AddressRecord> m_original;
    bool m_refusalPending = false;
};

} // namespace kestrel
