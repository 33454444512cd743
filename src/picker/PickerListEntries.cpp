/*
 * Lays out a tab of the picker as a sequence of runs, then answers questions about single rows by
 * walking those runs. The constructor does the choosing: it appends single entries and whole
 * blocks of rows in display order, and nothing changes them afterwards. Lookups go both ways, from
 * a row to its entry and from a navigable index, id or kind back to a row. Both depend on the run
 * counts adding up to the plan's size.
 */
#include "picker/PickerListEntries.h"

#include <algorithm>

namespace quorvane {

namespace {

PickerListEntry header(PickerListEntry::Kind kind, int count)
{
    PickerListEntry entry;
    entry.kind = kind;
    entry.count = count;
    return entry;
}

PickerListEntry separator()
{
    // The default kind is already separator, so no field needs setting.
    return PickerListEntry{};
}

PickerListEntry emptyState(PickerEmptyState state)
{
    PickerListEntry entry;
    entry.kind = PickerListEntry::Kind::emptyState;
    entry.emptyState = state;
    return entry;
}

PickerListEntry kindOnly(PickerListEntry::Kind kind)
{
    PickerListEntry entry;
    entry.kind = kind;
    return entry;
}

} // namespace

// Navigable indices run on across sections and skip headers and separators. With 2 pins, 3 items
// and 1 snippet on the clipboard tab, the pins take 0 and 1, the items 2 to 4 and the snippet 5,
// while their rows are 1 and 2, 4 to 6, and 9.
PickerListPlan::PickerListPlan(PickerTab tab, const PickerLists& lists, bool historyIsEmpty,
                               bool snippetLibraryIsEmpty, bool isAddingSnippet, bool historyIsLoading)
    : m_lists(lists)
{
    using Source = Run::Source;
    switch (tab) {
    case PickerTab::clipboard: {
        const int pins = int(lists.filteredPins.size());
        const int items = int(lists.filteredItems.size());
        const int snippets = int(lists.searchedSnippets.size());
        if (pins > 0) {
            add(header(PickerListEntry::Kind::pinnedHeader, pins));
            addRows(Source::pins, pins, 0);
            add(separator());
        }
        addRows(Source::items, items, pins);
        if (snippets > 0) {
            // With pins but no items, the separator that closes the pinned section already stands
            // here, and a second would double it.
            if (items > 0)
                add(separator());
            add(header(PickerListEntry::Kind::snippetHeader, snippets));
            addRows(Source::searchedSnippets, snippets, pins + items);
        }
        // An empty history says so even when a search is typed: there is
        // nothing the search could have missed.
        const bool nothingListed = pins == 0 && items == 0 && snippets == 0;
        // Rows already listed from a non-empty history stand without a loading line.
        if (historyIsLoading) {
            if (historyIsEmpty || nothingListed)
                add(emptyState(PickerEmptyState::loadingHistory));
        } else if (historyIsEmpty) {
            add(emptyState(PickerEmptyState::nothingCopied));
        } else if (nothingListed) {
            add(emptyState(PickerEmptyState::noResults));
        }
        break;
    }
    case PickerTab::snippets: {
        const int count = int(lists.filteredSnippets.size());
        addRows(Source::filteredSnippets, count, 0);
        // Added whatever the count, so the button or form is there even with no snippets.
        add(kindOnly(isAddingSnippet ? PickerListEntry::Kind::addSnippetForm
                                     : PickerListEntry::Kind::addSnippetButton));
        // The form fills the place the explanations would take.
        if (isAddingSnippet)
            break;
        if (snippetLibraryIsEmpty)
            add(emptyState(PickerEmptyState::noSnippetsYet));
        else if (count == 0)
            add(emptyState(PickerEmptyState::noMatchingSnippets));
        break;
    }
    case PickerTab::boards:
        break;
    }
}

void PickerListPlan::add(const PickerListEntry& entry)
{
    Run run;
    run.entry = entry;
    m_runs.append(run);
    // One entry, matching the default count of a run.
    ++m_size;
}

void PickerListPlan::addRows(Run::Source source, int count, int firstNavigable)
{
    // An empty list leaves no run, which lets rowOfKind take any run of rows as holding at least
    // one.
    if (count <= 0)
        return;
    Run run;
    run.source = source;
    run.count = count;
    run.firstNavigable = firstNavigable;
    m_runs.append(run);
    m_size += count;
}

// `k` counts from the start of the run and must be below its count; a run that is a single entry
// ignores it.
PickerListEntry PickerListPlan::rowEntry(const Run& run, int k) const
{
    using Source = Run::Source;
    PickerListEntry entry;
    entry.kind = PickerListEntry::Kind::row;
    entry.navigableIndex = run.firstNavigable + k;
    entry.position = k;
    switch (run.source) {
    case Source::pins:
        entry.row = NavigableRow(m_lists.filteredPins.at(k));
        break;
    case Source::items:
        entry.row = m_lists.filteredItems.row(k);
        break;
    case Source::searchedSnippets:
        entry.row = NavigableRow(m_lists.searchedSnippets.at(k));
        break;
    case Source::filteredSnippets:
        entry.row = NavigableRow(m_lists.filteredSnippets.at(k));
        entry.showsDigit = k <= 8;
        break;
    case Source::entry:
        return run.entry;
    }
    return entry;
}

QUuid PickerListPlan::idOf(const Run& run, int k) const
{
    using Source = Run::Source;
    switch (run.source) {
    case Source::pins:
        return m_lists.filteredPins.at(k).id;
    case Source::items:
        return m_lists.filteredItems.at(k).id;
    case Source::searchedSnippets:
        return m_lists.searchedSnippets.at(k).id;
    case Source::filteredSnippets:
        return m_lists.filteredSnippets.at(k).id;
    case Source::entry:
        break;
    }
    return {};
}

PickerListEntry PickerListPlan::entry(int row) const
{
    if (row < 0)
        return separator();
    // Takes off each run's count until the rest falls inside one. In the example at the
    // constructor, row 5 loses 1, 2 and 1, leaving 1: the second item.
    for (const Run& run : m_runs) {
        if (row < run.count)
            return rowEntry(run, row);
        row -= run.count;
    }
    return separator();
}

PickerListEntries PickerListPlan::entries(int from, int to) const
{
    // Clamping lets a caller ask past either end; a range left empty gives an empty list.
    from = std::max(from, 0);
    to = std::min(to, m_size);
    PickerListEntries out;
    if (from >= to)
        return out;
    out.reserve(to - from);
    int start = 0;
    for (const Run& run : m_runs) {
        const int end = start + run.count;
        // Only the overlap of the run with the range is made. In the same example, 2 up to 6 gives
        // the second pin, the separator and the first two items.
        for (int row = std::max(from, start); row < std::min(to, end); ++row)
            out.append(rowEntry(run, row - start));
        start = end;
        if (start >= to)
            break;
    }
    return out;
}

int PickerListPlan::rowOfNavigableIndex(int navigableIndex) const
{
    if (navigableIndex < 0)
        return -1;
    int start = 0;
    for (const Run& run : m_runs) {
        // Navigable index 5 of that example falls in the snippet run, which starts at row 9, so
        // the result is 9 + 5 - 5 = 9.
        if (run.source != Run::Source::entry && navigableIndex >= run.firstNavigable
            && navigableIndex < run.firstNavigable + run.count)
            return start + navigableIndex - run.firstNavigable;
        start += run.count;
    }
    return -1;
}

// Compares ids from the top without making entries, so the first match wins and a missing id costs
// a pass over all rows.
int PickerListPlan::rowOfId(const QUuid& id) const
{
    int start = 0;
    for (const Run& run : m_runs) {
        if (run.source != Run::Source::entry)
            for (int k = 0; k < run.count; ++k)
                if (idOf(run, k) == id)
                    return start + k;
        start += run.count;
    }
    return -1;
}

int PickerListPlan::rowOfKind(PickerListEntry::Kind kind) const
{
    int start = 0;
    for (const Run& run : m_runs) {
        const bool rows = run.source != Run::Source::entry;
        // A run of rows keeps a default entry whose kind is separator, so its source is tested
        // first; otherwise a search for a separator would stop at rows.
        if (rows ? kind == PickerListEntry::Kind::row : run.entry.kind == kind)
            return start;
        start += run.count;
    }
    return -1;
}

PickerListEntries pickerListEntries(PickerTab tab, const PickerLists& lists, bool historyIsEmpty,
                                    bool snippetLibraryIsEmpty, bool isAddingSnippet, bool historyIsLoading)
{
    const PickerListPlan plan(tab, lists, historyIsEmpty, snippetLibraryIsEmpty, isAddingSnippet, historyIsLoading);
    return plan.entries(0, plan.size());
}

} // namespace quorvane
