#pragma once

#include "picker/NavigableRow.h"
#include "picker/PickerSearch.h"
#include "picker/state/PickerTab.h"

namespace quorvane {

// What the picker lists for one search: the filtered quick pins, history
// items and snippets, each in the order of its source, and the rows the
// keyboard reaches on a tab. Recomputed whenever asked; the lists are
// small and a pass over them is cheap.
struct PickerLists {
    QList<QuickPin> filteredPins;
    QList<ClipboardItem> filteredItems;
    QList<PinnedSnippet> filteredSnippets;
    // The snippets the clipboard tab shows: only while searching.
    QList<PinnedSnippet> searchedSnippets;

    // `snippets` in display order.
    static PickerLists make(const QList<QuickPin>& pins, const QList<ClipboardItem>& items,
                            const QList<PinnedSnippet>& snippets, const PickerSearch& search);

    // Clipboard tab: pins, then history items, then the searched snippets.
    // Snippets tab: the filtered snippets. Boards tab: none, it keeps its
    // own navigation.
    NavigableRows navigableRows(PickerTab tab) const;
    int navigableRowCount(PickerTab tab) const;
    // Changes whenever the tab or the number of its rows does, e.g.
    // "clipboard|12".
    QString navListSignature(PickerTab tab) const;

    static bool itemMatches(const ClipboardItem& item, const PickerSearch& search);
};

} // namespace quorvane
