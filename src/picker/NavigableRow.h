#pragma once

#include "store/ClipboardItem.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"

#include <QList>
#include <QUuid>
#include <variant>

namespace quorvane {

// One row of the picker that the keyboard reaches: a quick pin, a history
// item or a snippet.
class NavigableRow {
public:
    enum class Kind { pin, item, snippet };

    explicit NavigableRow(QuickPin pin) : m_payload(std::move(pin)) {}
    explicit NavigableRow(ClipboardItem item) : m_payload(ItemInList{QList<ClipboardItem>{std::move(item)}, 0}) {}
    // Item `index` of `items`, without a copy of it: the row shares the list.
    NavigableRow(const QList<ClipboardItem>& items, qsizetype index) : m_payload(ItemInList{items, index}) {}
    explicit NavigableRow(PinnedSnippet snippet) : m_payload(std::move(snippet)) {}

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    // The id of the pin, item or snippet.
    QUuid rowId() const;
    // The text a row shows: the pin's text, the item's preview, the
    // snippet's title (the start of its text when untitled).
    QString displayText() const;

    const QuickPin* pin() const { return std::get_if<QuickPin>(&m_payload); }
    const ClipboardItem* item() const
    {
        const ItemInList* shared = std::get_if<ItemInList>(&m_payload);
        return shared ? &shared->items.at(shared->index) : nullptr;
    }
    const PinnedSnippet* snippet() const { return std::get_if<PinnedSnippet>(&m_payload); }

private:
    // A history holds thousands of items and a row is made for each one
    // shown: sharing the list costs one reference, a copy of an item tens.
    struct ItemInList {
        QList<ClipboardItem> items;
        qsizetype index;
    };
    std::variant<QuickPin, ItemInList, PinnedSnippet> m_payload;
};

using NavigableRows = QList<NavigableRow>;

} // namespace quorvane
