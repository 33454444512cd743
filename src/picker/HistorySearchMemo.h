#pragma once

#include "picker/HistorySubset.h"
#include "picker/PickerSearch.h"

namespace quorvane {

// The history as the last search filtered it, kept until the search, its
// language or the history changes: one keystroke filters the history once,
// however many parts of the picker ask for the lists. A changed history is
// a different list (a change to a list shared with the memo makes a new
// one), so comparing the two lists' storage tells whether it changed.
//
// A field matches when its folded text contains the folded query, so a
// query whose folded form contains the last one's finds only items the
// last one found: a letter typed on filters the last result, not the
// whole history.
class HistorySearchMemo {
public:
    HistorySubset filtered(const QList<ClipboardItem>& items, const PickerSearch& search);
    // Lets go of the history and the last result.
    void forget();

private:
    QList<ClipboardItem> m_items;
    QString m_query;
    QString m_foldedQuery;
    int m_language = -1;
    HistorySubset m_result;
    bool m_valid = false;
};

} // namespace quorvane
