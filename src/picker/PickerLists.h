#pragma once

#include "picker/HistorySubset.h"
#include "picker/NavigableRow.h"
#include "picker/PickerSearch.h"
#include "picker/state/PickerTab.h"

namespace quorvane {

class FoldedTexts;

// What the picker lists for one search: the filtered quick pins, history
// items and snippets, each in the order of its source, and the rows the
// keyboard reaches on a tab. The history may hold tens of thousands of
// items, so its filtered part shares the history list rather than copying
// items.
struct PickerLists {
    QList<QuickPin> filteredPins;
    HistorySubset filteredItems;
    QList<PinnedSnippet> filteredSnippets;
    // The snippets the clipboard tab shows: only while searching.
    QList<PinnedSnippet> searchedSnippets;

    // `snippets` in display order.
    static PickerLists make(const QList<QuickPin>& pins, const QList<ClipboardItem>& items,
                            const QList<PinnedSnippet>& snippets, const PickerSearch& search);
    // The same, with the history already filtered by `search`.
    static PickerLists withFilteredItems(const QList<QuickPin>& pins, HistorySubset filteredItems,
                                         const QList<PinnedSnippet>& snippets, const PickerSearch& search);
    // The pins and the snippets that `search` finds, in their order. Their
    // texts are read through `folded` where given, else folded on the spot.
    static QList<QuickPin> filterPins(const QList<QuickPin>& pins, const PickerSearch& search,
                                      FoldedTexts* folded = nullptr);
    static QList<PinnedSnippet> filterSnippets(const QList<PinnedSnippet>& snippets, const PickerSearch& search,
                                               FoldedTexts* folded = nullptr);
    // The history items that `search` finds, in one pass.
    static HistorySubset filterItems(const QList<ClipboardItem>& items, const PickerSearch& search);
    // The items of `candidates` that `search` finds, in one pass over them.
    static HistorySubset filterItems(const HistorySubset& candidates, const PickerSearch& search);

    // Clipboard tab: pins, then history items, then the searched snippets.
    // Snippets tab: the filtered snippets. Boards tab: none, it keeps its
    // own navigation.
    NavigableRows navigableRows(PickerTab tab) const;
    int navigableRowCount(PickerTab tab) const;
    // Row `index` of navigableRows(tab), made alone; none outside them.
    std::optional<NavigableRow> navigableRow(PickerTab tab, int index) const;
    // Where the row of the pin, item or snippet `id` stands among
    // navigableRows(tab); none when the tab lists no such row.
    std::optional<int> navigableIndexOf(PickerTab tab, const QUuid& id) const;
    // Changes whenever the tab or the number of its rows does, e.g.
    // "clipboard|12".
    QString navListSignature(PickerTab tab) const;

    static bool itemMatches(const ClipboardItem& item, const PickerSearch& search);
};

} // namespace quorvane
