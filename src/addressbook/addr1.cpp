#include "addressbook/addr1.h"

#include "addressbook/AddressBook.h"
#include "addressbook/AddressList.h"
#include "addressbook/addr2.h"
#include "foundation/App.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"
#include "platform/forms/ScrollBars.h"
#include "platform/forms/ThreeD.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace kestrel {

using namespace forms;

namespace {

const QString kNoRecords = QStringLiteral(" No Records ");
const QString kAll = QStringLiteral("All");
// A picture file larger than this is not one a user meant for the panel.
constexpr qint64 kMaxPictureBytes = 32LL * 1024 * 1024;
constexpr qint64 kMaxPicturePixels = 4096LL * 4096;
// Room kept below the lowest control, so that the window holds all of them under its caption.
constexpr double kBottomMargin = 90;

QFont phoneFont()
{
    return makeFont(QStringLiteral("MS Sans Serif"), 9.75, true);
}

QString pictureFileName(bool yellowPages)
{
    return yellowPages ? QStringLiteral("ylpgs.png") : QStringLiteral("whipgs.png");
}

} // namespace

addr1::addr1(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::FixedSingle, true);
    setCaption(QStringLiteral("ZuvuRida.."));
    setBackColor(rgb(192, 192, 192));
    setTag(QStringLiteral("ZaduZedera keeps track of your phone numbers"));
    Move(645, 1635, 7980, 4725);
    createControls();
    // The design height counts the caption: the window grows until it holds its lowest
    // buttons.
    const double needed = Command3D2->Top() + Command3D2->Height() + kBottomMargin;
    if (ScaleHeight() < needed)
        setHeight(Height() + needed - ScaleHeight());
}

void addr1::createControls()
{
    // The home button lies on the panel, the other three phone buttons on the window, made after
    // the panel and so above it; the coloured frames lie behind the buttons they hold.
    // clang-format off
    addControls({
      // control        name        in          left, top, width, height  caption   font                      tag                            fore  back             style
        {Picture1,      "Picture1", {},         {210, 0, 5370, 3480},     {},       {},                       {},                            {},   {},              NoBorder},
        {Label1,        "Label1",   "Picture1", {3750, 0, 285, 435},      "A",      {"MS Sans Serif", 17.25}, {},                            {},   {},              Centred | Transparent | AutoSize},
        {Label2,        "Label2",   "Picture1", {525, 735, 3795, 435},    "Label2", {"MS Sans Serif", 15},    "individual name",             {},   {},              Transparent},
        {Line1,         "Line1",    "Picture1", {210, 1155, 5040, 1155}},
        {List1,         "List1",    "Picture1", {210, 1575, 2430, 1200},  {},       {},                       "address display",             {},   {255, 255, 255}},
        {{Command1, 0}, "Command1", "Picture1", {2730, 1470, 750, 330},   "Home",   {},                       "Phone numbers"},
        {{Command1, 1}, "Command1", {},         {2940, 1890, 750, 330},   "Work"},
        {{Command1, 2}, "Command1", {},         {2940, 2310, 750, 330},   "Car"},
        {{Command1, 3}, "Command1", {},         {2940, 2730, 750, 330},   "Fax"},
        {Label3,        "Label3",   "Picture1", {3465, 1470, 1590, 330},  {},       {"MS Sans Serif", 9.75},  {},                            {},   {255, 255, 255}, Centred | Bordered},
        {Label4,        "Label4",   "Picture1", {3465, 1890, 1590, 330},  {},       {"MS Sans Serif", 9.75},  {},                            {},   {255, 255, 255}, Centred | Bordered},
        {Label5,        "Label5",   "Picture1", {3465, 2310, 1590, 330},  {},       {"MS Sans Serif", 9.75},  {},                            {},   {255, 255, 255}, Centred | Bordered},
        {Label6,        "Label6",   "Picture1", {3465, 2730, 1590, 330},  {},       {"MS Sans Serif", 9.75},  {},                            {},   {255, 255, 255}, Centred | Bordered},
        {List2,         "List2",    {},         {5670, 105, 2220, 3735},  {},       {},                       "Lists your autodialer names", {},   {},              Sorted},
        {Picture2,      "Picture2", {},         {420, 3510, 4740, 750},   {},       {},                       {},                            {},   {255, 0, 0}},
        {Picture3,      "Picture3", {},         {5880, 3990, 1800, 645},  {},       {},                       {},                            {},   {0, 0, 255}},
    });
    // clang-format on
    // The letter buttons, A to M and N to Z in two rows.
    for (int i = 0; i < 26; ++i) {
        const double left = 945 + 315.0 * (i % 13);
        const double top = i < 13 ? 3570 : 3885;
        add({.control = {Command3D1, i},
             .name = "Command3D1",
             .twips = {left, top, 330, 330},
             .caption = QString(QChar(u'A' + i))});
    }
    Command3D1(8)->setTag(QStringLiteral("sorting of numbers"));
    // clang-format off
    addControls({
      // control           name          in  left, top, width, height  caption         font                   tag                            fore
        {{Command3D1, 26}, "Command3D1", {}, {480, 3735, 435, 330},    kAll},
        {HScroll1,         "HScroll1",   {}, {5985, 4095, 1590, 435},  {},             {},                    "move to the next entrie"},
        {Command3D2,       "Command3D2", {}, {105, 4305, 960, 330},    "Add New",      {},                    "add new address"},
        {{Command3D4, 1},  "Command3D4", {}, {1050, 4305, 645, 330},   "Edit",         {},                    "edit original add"},
        {{Command3D4, 0},  "Command3D4", {}, {1680, 4305, 750, 330},   "Delete",       {},                    "delete add"},
        {Command3D3,       "Command3D3", {}, {2415, 4305, 2115, 330},  "Yellow Pages", {"MS Sans Serif", 12}, "switch form yellow to white", {255, 255, 0}},
        {Command3D5,       "Command3D5", {}, {4515, 4305, 1065, 330},  "Close",        {"MS Sans Serif", 12}, "close the form",              {255, 0, 0}},
    });
    // clang-format on
    HScroll1->setMin(1);
    HScroll1->setMax(1);
    HScroll1->setLargeChange(10);
    HScroll1->setValue(1);

    for (auto [index, b] : Command1)
        b->onClick = [this, index] { Command1_Click(index); };
    List2->onClick = [this] { List2_Click(); };
    for (auto [index, b] : Command3D1)
        b->onClick = [this, index] { Command3D1_Click(index); };
    HScroll1->onChange = [this] { HScroll1_Change(); };
    Command3D2->onClick = [this] { Command3D2_Click(); };
    for (auto [index, b] : Command3D4)
        b->onClick = [this, index] { Command3D4_Click(index); };
    Command3D3->onClick = [this] { Command3D3_Click(); };
    Command3D5->onClick = [this] { Command3D5_Click(); };
}

void addr1::Form_Activate()
{
    LoadAddressList(0);
    if (m_app.shared.AddressCount >= 1)
        ShowAddress(0);
    HScroll1->SetFocus();
}

void addr1::LoadAddressList(int sel)
{
    Shared& shared = m_app.shared;
    List1->Clear();
    for (Label* l : {Label2, Label3, Label4, Label5, Label6})
        l->setCaption(QString());
    // The old entries go before the scroll bar's new range can move the pick, so that no
    // entry of the old book is looked up in the new one.
    List2->Clear();

    const BookOutcome read = ReadBook(shared, m_app.platform.programDirectory());
    const int n = shared.AddressCount;
    HScroll1->setMax(n);
    const bool yellow = shared.YellowPagesShown;
    const QColor listColour = yellow ? rgb(255, 255, 0) : rgb(255, 255, 255);
    List1->setBackColor(listColour);
    List2->setBackColor(listColour);
    Picture1->setPicture(bookPicture(yellow));
    Command3D3->setCaption(yellow ? QStringLiteral("White Pages") : QStringLiteral("Yellow Pages"));
    Command3D3->setForeColor(yellow ? rgb(255, 255, 255) : rgb(255, 255, 0));

    if (n < 1) {
        List1->AddItem(kNoRecords);
    } else {
        // All at once: the sorted list puts each where it belongs, equal ones in file order.
        QStringList entries;
        entries.reserve(n);
        for (int k = 1; k <= n; ++k)
            entries.append(fullListEntry(shared.AddressTable[std::size_t(k)], k));
        List2->AddItems(entries);
    }
    Label1->setCaption(kAll);

    if (n != 0) {
        List2->setListIndex(sel);
        HScroll1->setValue(sel + 1);
        ShowAddress(sel);
    }
    reportReadProblem(read.problem);
}

void addr1::ShowAddress(int pos)
{
    if (pos < 0 || pos >= List2->ListCount())
        return;
    const int k = entryRecordNumber(List2->List(pos));
    if (k < 1 || k > m_app.shared.AddressCount)
        return;
    const AddressView view = addressView(m_app.shared.AddressTable[std::size_t(k)]);
    List1->Clear();
    Label2->setCaption(view.name);
    for (const QString& line : view.lines)
        List1->AddItem(line);
    Label* phones[] = {Label3, Label4, Label5, Label6};
    for (int i = 0; i < 4; ++i) {
        // A number as long as the field is shown a size or a few smaller rather than cut at
        // both ends: it cannot be shortened and still be dialled.
        phones[i]->setFont(
            fittedFont(phoneFont(), view.phones[i], phones[i]->contentsRect().size(), 0, 6.75));
        phones[i]->setCaption(view.phones[i]);
    }
}

void addr1::List2_Click()
{
    HScroll1->setValue(List2->ListIndex() + 1);
}

void addr1::HScroll1_Change()
{
    const int pos = HScroll1->Value() - 1;
    if (pos < 0 || pos >= List2->ListCount())
        return;
    List2->setListIndex(pos);
    ShowAddress(pos);
}

void addr1::Command3D1_Click(int index)
{
    const QString letter = Command3D1(index)->Caption();
    if (letter == kAll) {
        LoadAddressList(0);
        return;
    }
    const Shared& shared = m_app.shared;
    Label1->setCaption(letter);
    List2->Clear();
    QStringList entries;
    for (int k = 1; k <= shared.AddressCount; ++k) {
        const AddressRecord& record = shared.AddressTable[std::size_t(k)];
        if (listedUnderLetter(record, letter))
            entries.append(filteredListEntry(record, k));
    }
    List2->AddItems(entries);
    const int count = int(entries.size());
    HScroll1->setMax(count);
    if (count >= 1) {
        List2->setListIndex(0);
        ShowAddress(0);
    }
}

void addr1::Command3D3_Click()
{
    m_app.shared.YellowPagesShown = !m_app.shared.YellowPagesShown;
    LoadAddressList(0);
    if (m_app.shared.AddressCount >= 1)
        ShowAddress(0);
}

void addr1::Command3D2_Click()
{
    // An edit window that is open already comes forward with what it holds.
    addr2* edit = m_app.forms.load<addr2>(m_app);
    edit->showModeless();
}

int addr1::pickedRecord() const
{
    const int pos = List2->ListIndex();
    if (pos < 0)
        return 0;
    const int k = entryRecordNumber(List2->List(pos));
    return k <= m_app.shared.AddressCount ? k : 0;
}

void addr1::Command3D4_Click(int index)
{
    // With no entry picked (a letter without entries) there is nothing to edit or delete.
    const int k = pickedRecord();
    if (k == 0)
        return;
    if (index == 1)
        editEntry(k);
    else
        deleteEntry(k);
}

void addr1::editEntry(int k)
{
    Shared& shared = m_app.shared;
    const BookOutcome read = ReadRecord(shared, m_app.platform.programDirectory(), k);
    if (!read.ok()) {
        m_app.platform.messageBox(
            this, QStringLiteral("The entry cannot be edited.\n\n%1").arg(read.problem), kAppTitle,
            MessageIcon::Exclamation, MessageButtons::Ok);
        LoadAddressList(0);
        return;
    }
    addr2* edit = m_app.forms.load<addr2>(m_app);
    edit->showModeless();
    edit->editRecord(k, shared.AddressTable[0], bookOnShow(shared));
}

void addr1::deleteEntry(int k)
{
    Platform& platform = m_app.platform;
    // The entry is the one shown now: the list may be read again while the question is up
    // (the window is activated again), and the book may change meanwhile.
    const Book book = bookOnShow(m_app.shared);
    const AddressRecord shown = m_app.shared.AddressTable[std::size_t(k)];
    const MessageResult answer = platform.messageBox(
        this, QStringLiteral(" Continue Deleting currently selected Item.."),
        QStringLiteral(" Address Deletion "), MessageIcon::Stop, MessageButtons::YesNo);
    if (answer != MessageResult::Yes)
        return;
    const BookOutcome deleted = DeleteRecord(platform.programDirectory(), book, k, shown);
    if (!deleted.ok())
        platform.messageBox(this,
                            (deleted.replaced
                                 ? QStringLiteral("The entry was deleted, but the %1 may not be "
                                                  "on the disk yet.\n\n%2")
                                 : QStringLiteral("The entry was not deleted; the %1 are as they "
                                                  "were.\n\n%2"))
                                .arg(bookName(book), deleted.problem),
                            kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    LoadAddressList(0);
}

void addr1::Command1_Click(int index)
{
    const Label* labels[] = {Label3, Label4, Label5, Label6};
    const QString number = labels[index]->Caption();
    if (number.isEmpty())
        return;
    if (onDial)
        onDial(number);
}

void addr1::Command3D5_Click()
{
    unload();
}

QImage addr1::bookPicture(bool yellowPages)
{
    CachedPicture& cached = m_pictures[yellowPages ? 1 : 0];
    const QString path =
        QDir(m_app.platform.programDirectory()).filePath(pictureFileName(yellowPages));
    const QFileInfo file(path);
    // Only a plain file of a sensible size is read: a pipe would never end, a device or a
    // huge file would hold the window up.
    const bool usable = file.isFile() && file.size() <= kMaxPictureBytes;
    const qint64 modified = usable ? file.lastModified().toMSecsSinceEpoch() : 0;
    const QString source = usable ? path : QString();
    if (cached.image.isNull() || cached.path != source ||
        (usable && (cached.size != file.size() || cached.modified != modified))) {
        QImage image;
        if (usable) {
            QImageReader reader(path);
            // A picture far larger than any panel is left alone rather than decoded whole.
            const QSize full = reader.size();
            if (!full.isValid() || qint64(full.width()) * full.height() <= kMaxPicturePixels) {
                if (reader.supportsOption(QImageIOHandler::ScaledSize))
                    reader.setScaledSize(Picture1->size());
                image = reader.read();
            }
        }
        if (image.isNull())
            image = QImage(QStringLiteral(":/addressbook/") + pictureFileName(yellowPages));
        cached = {source, usable ? file.size() : -1, modified,
                  image.scaled(Picture1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
    }
    return cached.image;
}

void addr1::reportReadProblem(const QString& problem)
{
    if (problem.isEmpty() || problem == m_lastReadProblem) {
        m_lastReadProblem = problem;
        return;
    }
    m_lastReadProblem = problem;
    QString text = problem;
    if (m_app.shared.AddressCount == 0)
        text += QStringLiteral("\n\nThe %1 are shown without entries; nothing was written to "
                               "the file.")
                    .arg(bookName(bookOnShow(m_app.shared)));
    m_app.platform.messageBox(this, text, kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
}

void LoadAddressList(App& app, int sel)
{
    if (auto* list = static_cast<addr1*>(app.forms.find(QString::fromLatin1(addr1::kFormName))))
        list->LoadAddressList(sel);
}

} // namespace kestrel
