#pragma once

#include "picker/NavigableRow.h"
#include "store/ClipboardItem.h"

#include <QList>
#include <iterator>

namespace quorvane {

// Some items of a history list in the list's order, without copying them:
// the list itself is shared and each pick is an index into it. The whole
// list is one pick list of its own, so an empty search costs nothing.
class HistorySubset {
public:
    HistorySubset() = default;
    // Every item of `items`.
    static HistorySubset all(const QList<ClipboardItem>& items) { return HistorySubset(items, {}, true); }
    // The items of `items` at `picks`, which are ascending.
    static HistorySubset of(const QList<ClipboardItem>& items, QList<qsizetype> picks)
    {
        return HistorySubset(items, std::move(picks), false);
    }

    qsizetype size() const { return m_all ? m_items.size() : m_picks.size(); }
    bool isEmpty() const { return size() == 0; }
    const ClipboardItem& at(qsizetype i) const { return m_items.at(sourceIndex(i)); }
    const ClipboardItem& first() const { return at(0); }
    // A row for item `i`, sharing the list.
    NavigableRow row(qsizetype i) const { return NavigableRow(m_items, sourceIndex(i)); }
    QList<ClipboardItem> toList() const;
    // The list the picks index into, and the place of item `i` there.
    const QList<ClipboardItem>& source() const { return m_items; }
    qsizetype sourceIndex(qsizetype i) const { return m_all ? i : m_picks.at(i); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ClipboardItem;
        using difference_type = qsizetype;
        using pointer = const ClipboardItem*;
        using reference = const ClipboardItem&;

        const_iterator(const HistorySubset* subset, qsizetype i) : m_subset(subset), m_i(i) {}
        reference operator*() const { return m_subset->at(m_i); }
        pointer operator->() const { return &m_subset->at(m_i); }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }
        bool operator!=(const const_iterator& other) const { return m_i != other.m_i; }

    private:
        const HistorySubset* m_subset;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    HistorySubset(const QList<ClipboardItem>& items, QList<qsizetype> picks, bool all)
        : m_items(items), m_picks(std::move(picks)), m_all(all)
    {
    }

    QList<ClipboardItem> m_items;
    QList<qsizetype> m_picks;
    bool m_all = false;
};

inline QList<ClipboardItem> HistorySubset::toList() const
{
    if (m_all)
        return m_items;
    QList<ClipboardItem> out;
    out.reserve(size());
    for (const ClipboardItem& item : *this)
        out.append(item);
    return out;
}

} // namespace quorvane
