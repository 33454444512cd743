#include "picker/PickerListEntries.h"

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
    return PickerListEntry{};
}

PickerListEntry emptyState(PickerEmptyState state)
{
    PickerListEntry entry;
    entry.kind = PickerListEntry::Kind::emptyState;
    entry.emptyState = state;
    return entry;
}

PickerListEntry row(NavigableRow navigable, int navigableIndex, int position)
{
    PickerListEntry entry;
    entry.kind = PickerListEntry::Kind::row;
    entry.row = std::move(navigable);
    entry.navigableIndex = navigableIndex;
    entry.position = position;
    return entry;
}

PickerListEntries clipboardEntries(const PickerLists& lists, bool historyIsEmpty, bool historyIsLoading)
{
    PickerListEntries entries;
    const int pins = int(lists.filteredPins.size());
    const int items = int(lists.filteredItems.size());
    const int snippets = int(lists.searchedSnippets.size());
    entries.reserve(pins + items + snippets + 6);

    if (pins > 0) {
        entries.append(header(PickerListEntry::Kind::pinnedHeader, pins));
        for (int k = 0; k < pins; ++k)
            entries.append(row(NavigableRow(lists.filteredPins.at(k)), k, k));
        entries.append(separator());
    }
    for (int k = 0; k < items; ++k)
        entries.append(row(lists.filteredItems.row(k), pins + k, k));
    if (snippets > 0) {
        if (items > 0)
            entries.append(separator());
        entries.append(header(PickerListEntry::Kind::snippetHeader, snippets));
        for (int k = 0; k < snippets; ++k)
            entries.append(row(NavigableRow(lists.searchedSnippets.at(k)), pins + items + k, k));
    }

    // An empty history says so even when a search is typed: there is
    // nothing the search could have missed.
    const bool nothingListed = pins == 0 && items == 0 && snippets == 0;
    if (historyIsLoading) {
        if (historyIsEmpty || nothingListed)
            entries.append(emptyState(PickerEmptyState::loadingHistory));
    } else if (historyIsEmpty) {
        entries.append(emptyState(PickerEmptyState::nothingCopied));
    } else if (nothingListed) {
        entries.append(emptyState(PickerEmptyState::noResults));
    }
    return entries;
}

PickerListEntries snippetEntries(const PickerLists& lists, bool libraryIsEmpty, bool isAdding)
{
    PickerListEntries entries;
    const int count = int(lists.filteredSnippets.size());
    entries.reserve(count + 2);
    for (int k = 0; k < count; ++k) {
        PickerListEntry entry = row(NavigableRow(lists.filteredSnippets.at(k)), k, k);
        entry.showsDigit = k <= 8;
        entries.append(entry);
    }
    PickerListEntry add;
    add.kind = isAdding ? PickerListEntry::Kind::addSnippetForm : PickerListEntry::Kind::addSnippetButton;
    entries.append(add);
    // The form fills the place the explanations would take.
    if (isAdding)
        return entries;
    if (libraryIsEmpty)
        entries.append(emptyState(PickerEmptyState::noSnippetsYet));
    else if (count == 0)
        entries.append(emptyState(PickerEmptyState::noMatchingSnippets));
    return entries;
}

} // namespace

PickerListEntries pickerListEntries(PickerTab tab, const PickerLists& lists, bool historyIsEmpty,
                                    bool snippetLibraryIsEmpty, bool isAddingSnippet, bool historyIsLoading)
{
    switch (tab) {
    case PickerTab::clipboard:
        return clipboardEntries(lists, historyIsEmpty, historyIsLoading);
    case PickerTab::snippets:
        return snippetEntries(lists, snippetLibraryIsEmpty, isAddingSnippet);
    case PickerTab::boards:
        break;
    }
    return {};
}

} // namespace quorvane
