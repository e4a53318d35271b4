/*
 * Implements a list box and a combo box that sort alike: without regard to case, with equal texts
 * in order of arrival. The list box has its own model and finds its pick in the view's selection;
 * selectionMoved raises Click when that pick changes to another row. Calls that reshape the list
 * set m_changing meanwhile and then bring m_picked up to date, so that they raise nothing. The
 * combo box uses Qt's model, blocks its signals while items change, and raises Click and Change
 * itself.
 */
#include "platform/forms/Lists.h"

#include <QAbstractListModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kestrel::forms {

namespace {

// Case folding of every 16-bit code unit, looked up instead of asked for each comparison.
const std::array<char16_t, 65536>& foldTable()
{
    // Built on the first call and then kept. Each unit is folded alone, which is why surrogate
    // pairs need another path.
    static const std::array<char16_t, 65536> table = [] {
        std::array<char16_t, 65536> t{};
        for (std::size_t c = 0; c < t.size(); ++c)
            t[c] = QChar(char16_t(c)).toCaseFolded().unicode();
        return t;
    }();
    return table;
}

// The positions 0..count-1 of texts in their sorted order, equal ones in the order given. Each
// text is folded once into a key of big-endian code units, so that comparing two keys is a
// memcmp; texts with characters beyond 16 bits are compared as sortsBefore does.
std::vector<int> sortedOrder(int count, const std::function<const QString&(int)>& textAt)
{
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    // The scan stops at the first text with a surrogate, so total is complete only when wide stays
    // false, the one case that uses it.
    qsizetype total = 0;
    bool wide = false;
    for (int i = 0; i < count && !wide; ++i) {
        const QString& t = textAt(i);
        total += t.size();
        wide = std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isSurrogate(); });
    }
    if (wide) {
        std::stable_sort(order.begin(), order.end(),
                         [&textAt](int a, int b) { return sortsBefore(textAt(a), textAt(b)); });
        return order;
    }
    const auto& fold = foldTable();
    std::vector<char16_t> keys(static_cast<std::size_t>(total));
    std::vector<std::pair<qsizetype, qsizetype>> spans(static_cast<std::size_t>(count));
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const QString& t = textAt(i);
        spans[std::size_t(i)] = {at, t.size()};
        for (const QChar c : t) {
            const char16_t f = fold[c.unicode()];
            // memcmp looks at the lowest address first, so on a little-endian machine the bytes
            // are swapped to put the high one there. Folded 0x0142 is stored as 01 42 and sorts
            // after 0x007A, stored as 00 7A; unswapped, 42 01 would come before 7A 00.
            keys[std::size_t(at++)] = char16_t((f >> 8) | (f << 8));
        }
    }
    const char16_t* base = keys.data();
    std::stable_sort(order.begin(), order.end(), [&spans, base](int a, int b) {
        const auto [aAt, aLength] = spans[std::size_t(a)];
        const auto [bAt, bLength] = spans[std::size_t(b)];
        const int r = std::memcmp(base + aAt, base + bAt,
                                  std::size_t(std::min(aLength, bLength)) * sizeof(char16_t));
        // When one key begins with the other the shorter goes first, "ab" before "abc". Equal keys
        // give false both ways, and the stable sort leaves them in the order given.
        return r != 0 ? r < 0 : aLength < bLength;
    });
    return order;
}

} // namespace

bool sortsBefore(const QString& a, const QString& b)
{
    const auto& fold = foldTable();
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = x[i].unicode();
        const char16_t v = y[i].unicode();
        if (u == v)
            continue;
        // A character beyond 16 bits folds as a whole: Qt's own comparison knows how.
        if (QChar::isSurrogate(u) || QChar::isSurrogate(v))
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        if (fold[u] != fold[v])
            return fold[u] < fold[v];
    }
    return a.size() < b.size();
}

int sortedPosition(int count, const std::function<QString(int)>& itemAt, const QString& item)
{
    // Binary search for the first item that sorts after the new one; the items must already be in
    // order. With a, B, b, c and a new b, mid 2 is not after it, so low becomes 3; mid 3 is c, so
    // high becomes 3, and the new b goes in at 3, behind its equals. An empty list gives 0.
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (!sortsBefore(item, itemAt(mid)))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// The items of a list box: a text and a number each.
class ListBoxModel : public QAbstractListModel
{
public:
    struct Item
    {
        QString text;
        int data = 0;
    };

    explicit ListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(items.size()))
            return {};
        const Item& item = items[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return item.text;
        if (role == Qt::UserRole)
            return item.data;
        return {};
    }

    void insert(int row, std::vector<Item> added)
    {
        if (added.empty())
            return;
        // Qt takes the last row inclusively: two items at row 3 are announced as 3 to 4. An empty
        // batch would put the last row before the first, hence the return above.
        beginInsertRows({}, row, row + int(added.size()) - 1);
        items.insert(items.begin() + row, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        endInsertRows();
    }
    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        items.erase(items.begin() + row);
        endRemoveRows();
    }
    void replaceAll(std::vector<Item> all)
    {
        // A reset makes the view drop its selection and current item, so a caller that wants to
        // keep the pick must set it again, as setSorted does.
        beginResetModel();
        items = std::move(all);
        endResetModel();
    }

    // ListBox reads this directly and writes the numbers in place. Adding, removing or reordering
    // must go through the methods above, or the view is not told that its rows changed.
    std::vector<Item> items;
};

namespace {

// Items that run past the list's edge are cut there, as the old toolkit's were. An ellipsis
// marks only a cut in an item's first column, the text before a tab with the blanks at its end
// not counted: padding and what follows a tab (a list's hidden link to its record) are cut
// plainly, so that an item whose words all show does not look cut.
class ListItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideNone;
        QString words = option->text.section(QLatin1Char('\t'), 0, 0);
        while (!words.isEmpty() && words.back().isSpace())
            words.chop(1);
        const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
        if (!view)
            return;
        const QStyle* style = view->style();
        QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, option, view);
        room.setRight(std::min(room.right(), view->viewport()->rect().right()));
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // The margin is kept free on both sides: with room 100 wide and a margin of 3, words wider
        // than 94 pixels get the ellipsis. The item's rectangle is cut to the viewport as well, or
        // the ellipsis could land out of sight.
        if (option->fontMetrics.horizontalAdvance(words) > room.width() - 2 * margin) {
            option->text = words;
            option->rect.setRight(std::min(option->rect.right(), view->viewport()->rect().right()));
            option->textElideMode = Qt::ElideRight;
        }
    }
};

} // namespace

ListBox::ListBox(QWidget* parent)
    : ControlWidget(Kind::ListBox, parent), m_model(new ListBoxModel(this))
{
    // setModel gives the view a new selection model, so it has to come before the connection to
    // selectionModel() below.
    setModel(m_model);
    setItemDelegate(new ListItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    // Lists of the old desktop scroll up and down only; long items are cut at the edge.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The picked item is the selected one: the view's current item alone (as after the
    // list gets the focus) is no pick.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_changing)
            selectionMoved();
    });
}

ListBox::~ListBox() = default;

void ListBox::selectionMoved()
{
    const int now = ListIndex();
    if (now == m_picked)
        return;
    // Stored before Click runs, so that a handler which picks another item is compared with the
    // new state. Losing the pick is recorded but raises no Click.
    m_picked = now;
    if (now >= 0)
        raiseClick();
}

void ListBox::setSorted(bool on)
{
    m_sorted = on;
    if (!on || ListCount() < 2)
        return;
    const int pickedAt = ListIndex();
    const auto& items = m_model->items;
    // The lambda names its reference return type because a deduced one would be a copy, and
    // sortedOrder would be left with a reference to a dead temporary.
    const std::vector<int> order = sortedOrder(
        ListCount(), [&items](int i) -> const QString& { return items[std::size_t(i)].text; });
    std::vector<ListBoxModel::Item> sorted;
    sorted.reserve(order.size());
    for (int i : order)
        sorted.push_back(items[std::size_t(i)]);
    m_changing = true;
    m_model->replaceAll(std::move(sorted));
    // order[k] is the old row of the item now at row k. For c, a, b it is 1, 2, 0, so a pick on c,
    // once row 0, is found again at row 2.
    if (pickedAt >= 0) {
        const int at =
            static_cast<int>(std::find(order.begin(), order.end(), pickedAt) - order.begin());
        setCurrentIndex(m_model->index(at));
    }
    m_changing = false;
    m_picked = ListIndex();
}

void ListBox::AddItem(const QString& text, int index)
{
    int at = index;
    // Only a negative index asks for the sorted place. One past the end appends even in a sorted
    // list, so 9 in a list of 3 becomes 3, and one from 0 to ListCount is used as it is.
    if (at < 0 || at > ListCount())
        at = m_sorted && index < 0 ? sortedPosition(
                                         ListCount(), [this](int i) { return List(i); }, text)
                                   : ListCount();
    m_changing = true;
    m_model->insert(at, {ListBoxModel::Item{text, 0}});
    m_changing = false;
    m_newIndex = at;
    // An insertion above the pick moves it down, say from row 2 to 3. Taking over the new row here
    // keeps selectionMoved from mistaking it for a new pick.
    m_picked = ListIndex();
}

void ListBox::AddItems(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    if (m_sorted && ListCount() > 0) {
        for (const QString& text : texts)
            AddItem(text);
        return;
    }
    std::vector<int> order;
    if (m_sorted) {
        order = sortedOrder(int(texts.size()),
                            [&texts](int i) -> const QString& { return texts.at(i); });
    } else {
        order.resize(std::size_t(texts.size()));
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
    }
    std::vector<ListBoxModel::Item> added;
    added.reserve(order.size());
    for (int i : order)
        added.push_back({texts.at(i), 0});
    const int start = ListCount();
    m_changing = true;
    m_model->insert(start, std::move(added));
    m_changing = false;
    // NewIndex follows the last text given, not the last row. A sorted empty list given b, c, a
    // has the order 2, 0, 1; text 2 stands first, so NewIndex is 0.
    const int last = int(texts.size()) - 1;
    m_newIndex = start + int(std::find(order.begin(), order.end(), last) - order.begin());
    m_picked = ListIndex();
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= ListCount())
        return;
    m_changing = true;
    // Qt selects a neighbour when the current row of a single-selection view is removed. Dropping
    // selection and current item first leaves none picked.
    if (index == ListIndex()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
    m_model->remove(index);
    m_changing = false;
    m_picked = ListIndex();
}

void ListBox::Clear()
{
    m_changing = true;
    m_model->replaceAll({});
    m_changing = false;
    m_picked = -1;
    m_newIndex = -1;
}

int ListBox::ListCount() const
{
    return int(m_model->items.size());
}

QString ListBox::List(int index) const
{
    return index >= 0 && index < ListCount() ? m_model->items[std::size_t(index)].text : QString();
}

int ListBox::ListIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int index)
{
    if (index < 0 || index >= ListCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
    } else {
        const QModelIndex at = m_model->index(index);
        setCurrentIndex(at);
        scrollTo(at);
    }
    // The selection signal has normally done this already; m_picked then equals the row and the
    // call returns at once, so Click runs only once.
    selectionMoved();
}

QString ListBox::Text() const
{
    return List(ListIndex());
}

int ListBox::ItemData(int index) const
{
    return index >= 0 && index < ListCount() ? m_model->items[std::size_t(index)].data : 0;
}

void ListBox::setItemData(int index, int value)
{
    if (index >= 0 && index < ListCount())
        m_model->items[std::size_t(index)].data = value;
}

void ListBox::setBackColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

void ListBox::setForeColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

QRect ListBox::itemRect(int index) const
{
    return visualRect(m_model->index(index));
}

ComboBox::ComboBox(QWidget* parent) : ControlWidget(Kind::ComboBox, parent)
{
    setComboStyle(DropDownCombo);
    setMaxVisibleItems(8);
    // Qt emits activated for the user's choices, not for setCurrentIndex, which is why
    // setListIndex raises Click itself.
    connect(this, &QComboBox::activated, this, [this] { raiseClick(); });
}

void ComboBox::setComboStyle(int style)
{
    m_style = style == DropDownList ? DropDownList : DropDownCombo;
    const bool editable = m_style == DropDownCombo;
    // Leaving when the mode already fits also keeps textEdited from being connected twice to the
    // same edit field.
    if (editable == isEditable())
        return;
    setEditable(editable);
    if (QLineEdit* edit = lineEdit()) {
        // The field takes what is typed as it stands: no completion from the items, and Enter
        // adds nothing to the list.
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
        // textEdited comes from typing only; for text set by code, setListIndex and setText raise
        // Change themselves.
        connect(edit, &QLineEdit::textEdited, this, [this] { raiseChange(); });
    }
}

void ComboBox::setSorted(bool on)
{
    m_sorted = on;
    if (!on || count() < 2)
        return;
    const QString text = currentText();
    QStringList items;
    std::vector<QVariant> itemData;
    std::vector<int> order(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return QString::compare(itemText(a), itemText(b), Qt::CaseInsensitive) < 0;
    });
    for (int i : order) {
        items << itemText(i);
        itemData.push_back(QComboBox::itemData(i));
    }
    const int picked = currentIndex();
    QSignalBlocker blocker(this);
    clear();
    for (int i = 0; i < items.size(); ++i)
        addItem(items[i], itemData[static_cast<std::size_t>(i)]);
    if (picked >= 0)
        setCurrentIndex(
            static_cast<int>(std::find(order.begin(), order.end(), picked) - order.begin()));
    else if (isEditable())
        setEditText(text);
}

void ComboBox::AddItem(const QString& text, int index)
{
    int at = index;
    if (at < 0 || at > count())
        at = m_sorted && index < 0 ? sortedPosition(
                                         count(), [this](int i) { return itemText(i); }, text)
                                   : count();
    QSignalBlocker blocker(this);
    // Setting the index to -1 empties the edit field, so the typed text is saved here and put back
    // afterwards.
    const QString edited = currentText();
    const bool none = currentIndex() < 0;
    insertItem(at, text);
    // Qt picks the first item put into an empty box; the old toolkit picked none.
    if (none) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edited);
    }
    m_newIndex = at;
}

void ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        return;
    QSignalBlocker blocker(this);
    const bool picked = index == currentIndex();
    const QString edited = currentText();
    removeItem(index);
    // Qt moves on to a neighbour when the current item goes. Here none stays picked, while an edit
    // field keeps the text it showed.
    if (picked) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edited);
    }
}

void ComboBox::Clear()
{
    QSignalBlocker blocker(this);
    clear();
    m_newIndex = -1;
}

QString ComboBox::List(int index) const
{
    return index >= 0 && index < count() ? itemText(index) : QString();
}

int ComboBox::ListIndex() const
{
    const int i = currentIndex();
    if (i < 0)
        return -1;
    // Qt's index can stay on an item while the user types over it, so the field must still match
    // exactly: "Oa" typed over the item "Oak" gives -1.
    return isEditable() && lineEdit()->text() != itemText(i) ? -1 : i;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        index = -1;
    // Measured against ListIndex(), so a typed text counts as no pick: -1 then leaves that text
    // alone and raises nothing.
    if (index == ListIndex())
        return;
    const QString before = currentText();
    {
        QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    // Raised after the blocker's scope has ended, and before Change. Unlike in the list box, Click
    // also runs when the pick changes to none.
    raiseClick();
    if (isEditable() && currentText() != before)
        raiseChange();
}

void ComboBox::setText(const QString& text)
{
    const int match = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (!isEditable()) {
        if (match >= 0)
            setListIndex(match);
        return;
    }
    const QString before = currentText();
    {
        QSignalBlocker blocker(this);
        // Without a match Qt's index stays where it was, but since no item has this text ListIndex
        // gives -1. In an editable box this path raises Change, not Click.
        if (match >= 0)
            setCurrentIndex(match);
        setEditText(text);
    }
    if (text != before)
        raiseChange();
}

int ComboBox::ItemData(int index) const
{
    return QComboBox::itemData(index).toInt();
}

void ComboBox::setItemData(int index, int value)
{
    // The base class must be named: unqualified, this would call itself without end.
    QComboBox::setItemData(index, value);
}

void ComboBox::setBackColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Button, color);
    setPalette(pal);
}

void ComboBox::setForeColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    setPalette(pal);
}

} // namespace kestrel::forms
