#pragma once

#include "picker/FoldedTexts.h"
#include "picker/HistorySearchMemo.h"
#include "picker/PickerLists.h"

namespace quorvane {

// The lists as the last search made them, kept until the search, its
// language, the history, the pins or the snippets change: one keystroke
// filters each list once, however many parts of the picker ask for the
// lists (the rows, their count, the bar below them). The history is the
// HistorySearchMemo's; the pins and the snippets are kept the same way,
// by their lists' storage, and a query that narrows the last one filters
// the last result only. Their texts are read through folded forms made
// once (FoldedTexts), which outlive the lists: the next showing's search
// folds none of them again.
class PickerListsMemo {
public:
    // The snippets in manual order: listed by use when `byUsage`.
    PickerLists lists(const QList<QuickPin>& pins, const QList<ClipboardItem>& items,
                      const QList<PinnedSnippet>& snippets, bool byUsage, const PickerSearch& search);
    // Lets go of the lists and the last results.
    void forget();

private:
    HistorySearchMemo m_history;
    FoldedTexts m_folded;
    QList<QuickPin> m_pins;
    QList<PinnedSnippet> m_snippets;
    bool m_byUsage = false;
    QList<PinnedSnippet> m_shownSnippets; // m_snippets in the order shown
    QString m_query;
    QString m_foldedQuery;
    int m_language = -1;
    QList<QuickPin> m_filteredPins;
    QList<PinnedSnippet> m_filteredSnippets;
    bool m_valid = false;
};

} // namespace quorvane
