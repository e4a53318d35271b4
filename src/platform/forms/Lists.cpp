#include "platform/forms/Lists.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace kestrel::forms {

int sortedPosition(int count, const std::function<QString(int)>& itemAt, const QString& item)
{
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (QString::compare(itemAt(mid), item, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent), Control(Kind::ListBox)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    // Lists of the old desktop scroll up and down only; long items are cut at the edge.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The picked item is the selected one: the view's current item alone (as after the
    // list gets the focus) is no pick.
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBox::selectionMoved);
}

void ListBox::selectionMoved()
{
    const int now = ListIndex();
    if (now == m_picked)
        return;
    m_picked = now;
    if (now >= 0)
        raiseClick();
}

void ListBox::setSorted(bool on)
{
    m_sorted = on;
    if (!on || count() < 2)
        return;
    const int pickedAt = ListIndex();
    std::vector<int> order(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return QString::compare(item(a)->text(), item(b)->text(), Qt::CaseInsensitive) < 0;
    });
    QSignalBlocker blocker(this);
    QList<QListWidgetItem*> items;
    for (int i : order)
        items.push_back(item(i));
    while (count() > 0)
        takeItem(0);
    for (QListWidgetItem* it : items)
        addItem(it);
    if (pickedAt >= 0) {
        const int at =
            static_cast<int>(std::find(order.begin(), order.end(), pickedAt) - order.begin());
        setCurrentRow(at);
    }
    m_picked = ListIndex();
}

void ListBox::AddItem(const QString& text, int index)
{
    int at = index;
    if (at < 0 || at > count())
        at = m_sorted && index < 0 ? sortedPosition(
                                         count(), [this](int i) { return item(i)->text(); }, text)
                                   : count();
    QSignalBlocker blocker(this);
    insertItem(at, text);
    m_newIndex = at;
    m_picked = ListIndex();
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        return;
    QSignalBlocker blocker(this);
    if (index == ListIndex()) {
        clearSelection();
        setCurrentRow(-1);
    }
    delete takeItem(index);
    m_picked = ListIndex();
}

void ListBox::Clear()
{
    QSignalBlocker blocker(this);
    clear();
    m_picked = -1;
    m_newIndex = -1;
}

QString ListBox::List(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void ListBox::setList(int index, const QString& text)
{
    if (QListWidgetItem* it = item(index))
        it->setText(text);
}

int ListBox::ListIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(index);
        scrollToItem(item(index));
    }
    selectionMoved();
}

QString ListBox::Text() const
{
    return List(ListIndex());
}

int ListBox::ItemData(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void ListBox::setItemData(int index, int value)
{
    if (QListWidgetItem* it = item(index))
        it->setData(Qt::UserRole, value);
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

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), Control(Kind::ComboBox)
{
    setComboStyle(DropDownCombo);
    setMaxVisibleItems(8);
    connect(this, &QComboBox::activated, this, [this] { raiseClick(); });
}

void ComboBox::setComboStyle(int style)
{
    m_style = style == DropDownList ? DropDownList : DropDownCombo;
    const bool editable = m_style == DropDownCombo;
    if (editable == isEditable())
        return;
    setEditable(editable);
    if (QLineEdit* edit = lineEdit()) {
        // The field takes what is typed as it stands: no completion from the items, and Enter
        // adds nothing to the list.
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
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
    std::vector<QVariant> data;
    std::vector<int> order(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return QString::compare(itemText(a), itemText(b), Qt::CaseInsensitive) < 0;
    });
    for (int i : order) {
        items << itemText(i);
        data.push_back(QComboBox::itemData(i));
    }
    const int picked = currentIndex();
    QSignalBlocker blocker(this);
    clear();
    for (int i = 0; i < items.size(); ++i)
        addItem(items[i], data[static_cast<std::size_t>(i)]);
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

void ComboBox::setList(int index, const QString& text)
{
    if (index >= 0 && index < count())
        setItemText(index, text);
}

int ComboBox::ListIndex() const
{
    const int i = currentIndex();
    if (i < 0)
        return -1;
    return isEditable() && lineEdit()->text() != itemText(i) ? -1 : i;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        index = -1;
    if (index == ListIndex())
        return;
    const QString before = currentText();
    {
        QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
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
