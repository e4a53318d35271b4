#include "addressbook/addr2.h"

#include "addressbook/AddressList.h"
#include "addressbook/AddressRecord.h"
#include "addressbook/addr1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Keys.h"
#include "platform/forms/ThreeD.h"

#include <QPointer>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <functional>

namespace kestrel {

using namespace forms;

namespace {

constexpr double kBottomMargin = 105;

// Lets into a box only texts whose every character the book files can store, whatever brings
// them (typing, pasting, dropping, an input method); a refused text leaves the box as it was.
class StorableText : public QValidator
{
public:
    StorableText(QObject* parent, std::function<void(char32_t)> refused)
        : QValidator(parent), m_refused(std::move(refused))
    {}
    State validate(QString& input, int&) const override
    {
        if (const auto foreign = cp1252::firstForeignCharacter(input)) {
            m_refused(*foreign);
            return Invalid;
        }
        return Acceptable;
    }

private:
    std::function<void(char32_t)> m_refused;
};

} // namespace

addr2::addr2(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::Sizable, true, true, true, true);
    setCaption(QStringLiteral("Insert/Edit Addresses"));
    setBackColor(rgb(192, 192, 192));
    setTag(QStringLiteral("insert address form,"));
    Move(2490, 2700, 6285, 4095);
    createControls();
    // The design size counts the caption and the frame: the window grows until it holds
    // "Cancel", and the Zip box, the rightmost, with the room the boxes have on the left.
    const double needed = Command3D1(2)->Top() + Command3D1(2)->Height() + kBottomMargin;
    if (ScaleHeight() < needed)
        setHeight(Height() + needed - ScaleHeight());
    const double across = Text5->Left() + Text5->Width() + Text1->Left();
    if (ScaleWidth() < across)
        setWidth(Width() + across - ScaleWidth());
}

void addr2::createControls()
{
    // The caption labels and the boxes in the order of the tab stops and of the record's fields.
    // clang-format off
    addControls({
      // control          name          in  left, top, width, height  caption         font  tag                   fore             back            style  picture
        {Label1,          "Label1",     {}, {630, 105, 1140, 240},    "First Name"},
        {Label2,          "Label2",     {}, {3675, 105, 1170, 225},   "Last Name"},
        {Label3,          "Label3",     {}, {210, 840, 525, 195},     "Street"},
        {Label4,          "Label4",     {}, {210, 1365, 405, 240},    "City"},
        {Label10,         "Label10",    {}, {3150, 1365, 465, 195},   "State"},
        {Label5,          "Label5",     {}, {4305, 1365, 285, 195},   "Zip"},
        {Label6,          "Label6",     {}, {210, 1890, 1350, 240},   "Home Phone"},
        {Label7,          "Label7",     {}, {210, 2310, 1065, 195},   "Work Phone"},
        {Label9,          "Label9",     {}, {3255, 1890, 900, 195},   "Car Phone"},
        {Label8,          "Label8",     {}, {3255, 2310, 915, 195},   "Fax Phone"},
        {Label11,         "Label11",    {}, {945, 3780, 540, 225},    "0",            {},   {},                   {},              {},             Hidden},
        {Text1,           "Text1",      {}, {105, 315, 2220, 330},    {},             {},   "first name",         {},              {255, 255, 255}},
        {Text2,           "Text2",      {}, {2730, 315, 2955, 330},   {},             {},   "last name",          {},              {255, 255, 255}},
        {Text3,           "Text3",      {}, {945, 735, 4530, 330},    {},             {},   "street",             {},              {255, 255, 255}},
        {Text4,           "Text4",      {}, {630, 1245, 2430, 330},   {},             {},   "city",               {},              {255, 255, 255}},
        {Text10,          "Text10",     {}, {3675, 1260, 540, 330},   {},             {},   "state",              {},              {255, 255, 255}},
        {Text5,           "Text5",      {}, {4620, 1245, 1590, 330},  {},             {},   "zip",                {},              {255, 255, 255}},
        {Text6,           "Text6",      {}, {1575, 1785, 1590, 330},  {},             {},   "home ph",            {},              {255, 255, 255}},
        {Text7,           "Text7",      {}, {1575, 2205, 1590, 330},  {},             {},   "work ph",            {},              {255, 255, 255}},
        {Text8,           "Text8",      {}, {4305, 1785, 1590, 330},  {},             {},   "cxar ph",            {},              {255, 255, 255}},
        {Text9,           "Text9",      {}, {4305, 2205, 1590, 330},  {},             {},   "faz ph",             {},              {255, 255, 255}},
        {{Command3D1, 0}, "Command3D1", {}, {210, 2730, 2640, 855},   "White Pages",  {},   "white pages",        {255, 255, 255}, {},             0,     ":/addressbook/book-white.png"},
        {{Command3D1, 1}, "Command3D1", {}, {3360, 2730, 2745, 855},  "Yellow Pages", {},   "yellow pages",       {255, 255, 0},   {},             0,     ":/addressbook/book-yellow.png"},
        {{Command3D1, 2}, "Command3D1", {}, {2205, 3675, 1800, 330},  "Cancel",       {},   "cancel all actions", {0, 0, 0}},
    });
    // clang-format on
    m_boxes = {Text1, Text2, Text3, Text4, Text10, Text5, Text6, Text7, Text8, Text9};
    const Label* const labels[] = {Label1, Label2, Label3, Label4, Label10,
                                   Label5, Label6, Label7, Label9, Label8};
    auto refused = [this](char32_t c) { refuseForeignText(c); };
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        TextBox* box = m_boxes[i];
        // A screen reader names an empty box after its label.
        box->setDescription(labels[i]->Caption());
        box->setValidator(new StorableText(box, refused));
        box->onGotFocus = [this, box] { Text_GotFocus(box); };
        box->onKeyPress = [this, box](int& keyAscii) { Text_KeyPress(box, keyAscii); };
    }
    for (auto [index, b] : Command3D1)
        b->onClick = [this, index] { Command3D1_Click(index); };
}

void addr2::editRecord(int k, const AddressRecord& record, Book book)
{
    Label11->setCaption(QString::number(k));
    const QStringList fields = storedFields(record);
    for (int i = 0; i < 10; ++i)
        m_boxes[std::size_t(i)]->setText(fields.at(i));
    m_original = record;
    // An edited entry goes back into its own book only. The own book's button is enabled
    // again, in case an earlier edit from the other book had disabled it.
    Command3D1(0)->setEnabled(book == Book::WhitePages);
    Command3D1(1)->setEnabled(book == Book::YellowPages);
}

void addr2::Text_GotFocus(TextBox* box)
{
    SelectAllText(*box);
}

void addr2::Text_KeyPress(TextBox* box, int& keyAscii)
{
    if (box == Text10 && box->Text().size() == 2)
        keyAscii = KeyReturn;
    if (keyAscii == KeyReturn) {
        keyAscii = 0;
        const auto at = std::find(m_boxes.begin(), m_boxes.end(), box);
        if (at + 1 < m_boxes.end()) {
            (*(at + 1))->SetFocus();
        } else {
            // From the last box to the first book button that can take the focus.
            if (Command3D1(0)->Enabled())
                Command3D1(0)->SetFocus();
            else
                Command3D1(1)->SetFocus();
        }
        return;
    }
    if ((box == Text10 || box == Text5) && keyAscii > 0) {
        const QString upper = QString(QChar(char16_t(keyAscii))).toUpper();
        // An upper-case form that is more than one character or has no byte in the book
        // (the micro sign's is Greek) leaves the key as it is.
        if (upper.size() == 1 && cp1252::canHold(upper))
            keyAscii = upper.at(0).unicode();
    }
    if (keyAscii >= 32 && !cp1252::encode(char32_t(keyAscii))) {
        // The book could store only "?" in its place.
        keyAscii = 0;
        m_app.platform.beep();
    }
}

void addr2::refuseForeignText(char32_t character)
{
    // The validator runs inside the box's own editing; the message follows once that is over.
    if (m_refusalPending)
        return;
    m_refusalPending = true;
    const QString shown = QString::fromUcs4(&character, 1);
    QTimer::singleShot(0, this, [this, shown] {
        m_refusalPending = false;
        m_app.platform.messageBox(
            this,
            QStringLiteral("The text was not taken: the address book cannot store the "
                           "character \"%1\".")
                .arg(shown),
            kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    });
}

void addr2::Command3D1_Click(int index)
{
    if (index == 2) {
        unload();
        return;
    }
    QStringList texts;
    for (const TextBox* box : m_boxes)
        texts << box->Text();
    Shared& shared = m_app.shared;
    shared.AddressTable.at(0) = makeAddressRecord(texts);
    const AddressRecord& record = shared.AddressTable[0];
    const Book book = index == 0 ? Book::WhitePages : Book::YellowPages;
    const QString folder = m_app.platform.programDirectory();

    BookOutcome outcome;
    bool savedAsNew = false;
    const int k = Label11->Caption().toInt();
    if (k == 0) {
        outcome = AppendRecord(folder, book, record);
    } else if (m_original) {
        const EditOutcome edit = saveEditedRecord(folder, book, k, *m_original, record);
        outcome = edit.outcome;
        savedAsNew = edit.saved == EditSaved::AsNewEntry;
    } else {
        outcome = OverwriteRecord(folder, book, k, record);
    }
    if (!outcome.ok() && !outcome.replaced) {
        // The window stays with what was typed, so nothing is lost.
        m_app.platform.messageBox(
            this,
            QStringLiteral("The entry was not saved; the %1 are as they were.\n\n%2")
                .arg(bookName(book), outcome.problem),
            kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    shared.YellowPagesShown = book == Book::YellowPages;
    // Saved, but its folder could not be synced: saving again would add it twice.
    if (!outcome.ok())
        m_app.platform.messageBox(
            this,
            QStringLiteral("The entry was saved, but the %1 may not be on the disk yet.\n\n%2")
                .arg(bookName(book), outcome.problem),
            kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    if (savedAsNew)
        m_app.platform.messageBox(
            this,
            QStringLiteral("The entry was deleted from the %1 while it was being edited; it "
                           "was saved as a new entry.")
                .arg(bookName(book)),
            kAppTitle, MessageIcon::Information, MessageButtons::Ok);
    App& app = m_app;
    unload();
    LoadAddressList(app, 0);
}

} // namespace kestrel
