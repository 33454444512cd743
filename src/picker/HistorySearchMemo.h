#pragma once

#include "picker/HistorySubset.h"
#include "picker/PickerSearch.h"

namespace quorvane {

// The history as the last search filtered it, kept until the search, its
// language or the history changes: one keystroke filters the history once,
// however many parts of the picker ask for the lists. A changed history is
// a different list (a change to a list shared with the memo makes a new
// one), so comparing the two lists' storage tells whether it changed.
class HistorySearchMemo {
public:
    HistorySubset filtered(const QList<ClipboardItem>& items, const PickerSearch& search);

private:
    QList<ClipboardItem> m_items;
    QString m_query;
    QLocale m_locale;
    HistorySubset m_result;
    bool m_valid = false;
};

} // namespace quorvane
