#pragma once

#include <QString>

namespace quorvane {

// What a tab shows when it has nothing to list.
enum class PickerEmptyState {
    none,
    noResults,          // clipboard tab: the search matches nothing
    nothingCopied,      // clipboard tab: the history is empty
    loadingHistory,     // clipboard tab: the saved history is still being read
    noMatchingSnippets, // snippets tab: the search matches no snippet
    noSnippetsYet,      // snippets tab: the library is empty
    noBoardsYet,        // boards tab: the library is empty
};

struct EmptyStateText {
    QString symbol;
    QString title;
    QString detail; // may be empty
    QString hint;   // a last, smaller line; may be empty
};

EmptyStateText emptyStateText(PickerEmptyState state);

} // namespace quorvane
