#pragma once

#include "picker/NavigableRow.h"
#include "ui/PickerEmptyState.h"
#include "picker/PickerLists.h"
#include "picker/state/PickerTab.h"

#include <optional>

namespace quorvane {

// One line of a picker list, top to bottom: a section header, a row the
// keyboard reaches, a hairline between sections, the empty state, or the
// snippets tab's "Add Snippet" button or its inline add form.
struct PickerListEntry {
    enum class Kind { pinnedHeader, snippetHeader, row, separator, emptyState, addSnippetButton, addSnippetForm };

    Kind kind = Kind::separator;
    std::optional<NavigableRow> row; // rows only
    int navigableIndex = -1;         // rows: index among the tab's navigable rows
    int position = -1;               // rows: index within their own list (pins, items or snippets)
    int count = 0;                   // headers: rows in the section
    bool showsDigit = false;         // snippet rows: a digit badge for the first nine
    PickerEmptyState emptyState = PickerEmptyState::none;
};

using PickerListEntries = QList<PickerListEntry>;

// What the list of a tab shows for the lists of one search, described
// without making its entries: a search may find tens of thousands of
// history rows, of which a list shows a screenful, so an entry is made
// when it is asked for, from the lists the plan shares.
//
// Clipboard tab: the pinned section (header, pins, separator) while pins
// match; the history rows; while searching, the matching snippets under
// their own header, after a separator when history rows precede them; and
// an empty state: "No results" when nothing matches a non-empty history,
// "Nothing copied yet" whenever the history is empty. While the saved
// history is still being read, either of them would be premature: a
// loading line takes their place.
//
// Snippets tab: one row per matching snippet, the first nine with a digit;
// then the inline add form while it is open, else the "Add Snippet" button
// followed, when a search hides every snippet of a non-empty library, by
// "No matching snippets", or, when the library is empty, by the first-use
// block.
//
// Boards tab: nothing; it is a view of its own. So is a plan made empty.
class PickerListPlan {
public:
    PickerListPlan() = default;
    PickerListPlan(PickerTab tab, const PickerLists& lists, bool historyIsEmpty, bool snippetLibraryIsEmpty,
                   bool isAddingSnippet = false, bool historyIsLoading = false);

    int size() const { return m_size; }
    // Entry `row`, made now; a separator outside the plan.
    PickerListEntry entry(int row) const;
    // Entries `from` up to `to` (not included).
    PickerListEntries entries(int from, int to) const;
    // The row of a navigable index, of a row's id, or of the first entry of
    // `kind`; -1 when none.
    int rowOfNavigableIndex(int navigableIndex) const;
    int rowOfId(const QUuid& id) const;
    int rowOfKind(PickerListEntry::Kind kind) const;

private:
    // A run of entries: one entry given whole, or `count` rows of a list.
    struct Run {
        enum class Source { entry, pins, items, searchedSnippets, filteredSnippets };
        Source source = Source::entry;
        int count = 1;
        int firstNavigable = -1; // rows: the navigable index of the first
        PickerListEntry entry;   // Source::entry only
    };
    void add(const PickerListEntry& entry);
    void addRows(Run::Source source, int count, int firstNavigable);
    PickerListEntry rowEntry(const Run& run, int k) const;
    QUuid idOf(const Run& run, int k) const;

    PickerLists m_lists;
    QList<Run> m_runs;
    int m_size = 0;
};

// Every entry of the plan for these lists, made at once.
PickerListEntries pickerListEntries(PickerTab tab, const PickerLists& lists, bool historyIsEmpty,
                                    bool snippetLibraryIsEmpty, bool isAddingSnippet = false,
                                    bool historyIsLoading = false);

} // namespace quorvane
