/*
 * Maps indexes to controls it does not delete, and iterates them as index and pointer pairs in
 * rising index order.
 */
#pragma once

#include <QtGlobal>
#include <map>

namespace kestrel::forms {

// A control array addressed by index; indexes may have gaps.
template <class T> class ControlArray
{
public:
    // A second add at the same index replaces the pointer.
    void add(int index, T* control) { m_items[index] = control; }
    bool contains(int index) const { return m_items.count(index) != 0; }
    T* operator()(int index) const
    {
        auto it = m_items.find(index);
        // Debug builds stop here; where asserts are off, the caller gets null.
        Q_ASSERT_X(it != m_items.end(), "ControlArray", "no control with this index");
        return it == m_items.end() ? nullptr : it->second;
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    std::size_t size() const { return m_items.size(); }

private:
    std::map<int, T*> m_items;
};

} // namespace kestrel::forms
