#pragma once

#include "platform/forms/Control.h"

#include <QComboBox>
#include <QListView>
#include <functional>

namespace kestrel::forms {

// Where a sorted list puts a new item: after every item that does not sort after it,
// comparing without regard to letter case, so that equal items keep the order they came in.
int sortedPosition(int count, const std::function<QString(int)>& itemAt, const QString& item);

// The order of a sorted list: a before b without regard to letter case, as QString::compare
// with Qt::CaseInsensitive orders them, but fast enough to sort tens of thousands of items.
bool sortsBefore(const QString& a, const QString& b);

class ListBoxModel;

// A list box: one column of texts, plain or sorted (without regard to case), of which the user
// picks one. Items are counted from 0; ListIndex is the picked one, -1 for none. Its items are
// plain texts with a number each, so that a list of tens of thousands stays small and quick.
class ListBox : public ControlWidget<QListView>
{
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);
    ~ListBox() override;
    // A sorted list keeps its items in order as they are added; switching it on sorts them.
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on);
    // Adds an item at the end, at its sorted place, or at index (0 to ListCount) when given.
    void AddItem(const QString& item, int index = -1);
    // Adds many items at once, each where AddItem would put it, in the order given.
    void AddItems(const QStringList& items);
    // Removes the item at index; no item there is no change. The removed item if picked
    // leaves the list with none picked.
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    // The item at index; empty when there is none.
    QString List(int index) const;
    // Where the last AddItem put its item.
    int NewIndex() const { return m_newIndex; }
    int ListIndex() const;
    // Picks the item at index (-1 none, out of range none); Click runs when an item becomes
    // picked, as it does when the user picks one with the mouse or the keys.
    void setListIndex(int index);
    // The text of the picked item; empty when none is picked.
    QString Text() const;
    // A number kept with each item.
    int ItemData(int index) const;
    void setItemData(int index, int value);
    void setBackColor(const QColor& color);
    void setForeColor(const QColor& color);
    // Where the item at index is drawn, in the viewport's pixels.
    QRect itemRect(int index) const;

protected:
    bool clicksOnRelease() const override { return false; }

private:
    void selectionMoved();
    ListBoxModel* m_model;
    bool m_sorted = false;
    bool m_changing = false;
    int m_newIndex = -1;
    int m_picked = -1;
};

// A combo box: a drop-down list (Style 2, the user can only pick) or a drop-down list with an
// edit field (Style 0, the user may also type). The item calls are those of the list box.
class ComboBox : public ControlWidget<QComboBox>
{
    Q_OBJECT
public:
    enum ComboStyle
    {
        DropDownCombo = 0,
        DropDownList = 2
    };

    explicit ComboBox(QWidget* parent);
    int Style() const { return m_style; }
    void setComboStyle(int style);
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on);
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    int NewIndex() const { return m_newIndex; }
    // The picked item; -1 when none is, or when the edit field holds a text of its own.
    int ListIndex() const;
    // Picks an item (-1 none); Click runs when the pick changes.
    void setListIndex(int index);
    // The edit field's text, or the picked item's in a drop-down list.
    QString Text() const { return currentText(); }
    // In the edit field: the text, and the item of that text is picked if there is one. In a
    // drop-down list: picks the item of that text, if there is one.
    void setText(const QString& text);
    int ItemData(int index) const;
    void setItemData(int index, int value);
    void setBackColor(const QColor& color);
    void setForeColor(const QColor& color);

protected:
    bool clicksOnRelease() const override { return false; }

private:
    int m_style = DropDownCombo;
    bool m_sorted = false;
    int m_newIndex = -1;
};

} // namespace kestrel::forms
