#include "addressbook/addr2.h"

#include "addressbook/AddressList.h"
#include "addressbook/AddressRecord.h"
#include "addressbook/addr1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/Platform.h"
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
    struct Field
    {
        const char* label;
        const char* caption;
        QRectF labelRect;
        const char* box;
        QRectF boxRect;
        const char* tag;
    };
    // In the order of the tab stops and of the record's fields.
    const Field fields[] = {
        {"Label1",
         "First Name",
         {630, 105, 1140, 240},
         "Text1",
         {105, 315, 2220, 330},
         "first name"},
        {"Label2",
         "Last Name",
         {3675, 105, 1170, 225},
         "Text2",
         {2730, 315, 2955, 330},
         "last name"},
        {"Label3", "Street", {210, 840, 525, 195}, "Text3", {945, 735, 4530, 330}, "street"},
        {"Label4", "City", {210, 1365, 405, 240}, "Text4", {630, 1245, 2430, 330}, "city"},
        {"Label10", "State", {3150, 1365, 465, 195}, "Text10", {3675, 1260, 540, 330}, "state"},
        {"Label5", "Zip", {4305, 1365, 285, 195}, "Text5", {4620, 1245, 1590, 330}, "zip"},
        {"Label6",
         "Home Phone",
         {210, 1890, 1350, 240},
         "Text6",
         {1575, 1785, 1590, 330},
         "home ph"},
        {"Label7",
         "Work Phone",
         {210, 2310, 1065, 195},
         "Text7",
         {1575, 2205, 1590, 330},
         "work ph"},
        {"Label9",
         "Car Phone",
         {3255, 1890, 900, 195},
         "Text8",
         {4305, 1785, 1590, 330},
         "cxar ph"},
        {"Label8", "Fax Phone", {3255, 2310, 915, 195}, "Text9", {4305, 2205, 1590, 330}, "faz ph"},
    };
    Label* labels[10];
    for (int i = 0; i < 10; ++i) {
        labels[i] = add<Label>(QString::fromLatin1(fields[i].label), -1, fields[i].labelRect);
        labels[i]->setCaption(QString::fromLatin1(fields[i].caption));
    }
    Label1 = labels[0];
    Label2 = labels[1];
    Label3 = labels[2];
    Label4 = labels[3];
    Label10 = labels[4];
    Label5 = labels[5];
    Label6 = labels[6];
    Label7 = labels[7];
    Label9 = labels[8];
    Label8 = labels[9];

    Label11 = add<Label>(QStringLiteral("Label11"), -1, {945, 3780, 540, 225});
    Label11->setCaption(QStringLiteral("0"));
    Label11->setVisible(false);

    auto refused = [this](char32_t c) { refuseForeignText(c); };
    for (int i = 0; i < 10; ++i) {
        auto* box = add<TextBox>(QString::fromLatin1(fields[i].box), -1, fields[i].boxRect);
        box->setBackColor(rgb(255, 255, 255));
        box->setTag(QString::fromLatin1(fields[i].tag));
        // A screen reader names an empty box after its label.
        box->setDescription(QString::fromLatin1(fields[i].caption));
        box->setValidator(new StorableText(box, refused));
        box->onGotFocus = [this, box] { Text_GotFocus(box); };
        box->onKeyPress = [this, box](int& keyAscii) { Text_KeyPress(box, keyAscii); };
        m_boxes[std::size_t(i)] = box;
    }
    Text1 = m_boxes[0];
    Text2 = m_boxes[1];
    Text3 = m_boxes[2];
    Text4 = m_boxes[3];
    Text10 = m_boxes[4];
    Text5 = m_boxes[5];
    Text6 = m_boxes[6];
    Text7 = m_boxes[7];
    Text8 = m_boxes[8];
    Text9 = m_boxes[9];

    struct Button
    {
        QRectF rect;
        const char* caption;
        const char* tag;
        QColor fore;
        const char* picture;
    };
    const Button buttons[] = {
        {{210, 2730, 2640, 855},
         "White Pages",
         "white pages",
         rgb(255, 255, 255),
         ":/addressbook/book-white.png"},
        {{3360, 2730, 2745, 855},
         "Yellow Pages",
         "yellow pages",
         rgb(255, 255, 0),
         ":/addressbook/book-yellow.png"},
        {{2205, 3675, 1800, 330}, "Cancel", "cancel all actions", rgb(0, 0, 0), nullptr},
    };
    for (int i = 0; i < 3; ++i) {
        auto* b = add<Command3D>(QStringLiteral("Command3D1"), i, buttons[i].rect);
        b->setCaption(QString::fromLatin1(buttons[i].caption));
        b->setTag(QString::fromLatin1(buttons[i].tag));
        b->setForeColor(buttons[i].fore);
        if (buttons[i].picture)
            b->setPicture(QImage(QString::fromLatin1(buttons[i].picture)));
        b->onClick = [this, i] { Command3D1_Click(i); };
        Command3D1.add(i, b);
    }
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
