/*
 * Turns one search into the lists the picker shows, then numbers them as one run of rows per tab.
 * History items are filtered into positions in the source list, while pins and snippets become
 * shorter lists of their own. The row functions all walk a tab's lists in the same order, so the
 * rows, their count, the lookup by id and the lookup by index must change together. An empty
 * search tests no entry and leaves the clipboard tab without snippets.
 */
#include "picker/PickerLists.h"

#include "picker/FoldedTexts.h"

namespace quorvane {

namespace {

template <typename T, typename Pred>
QList<T> filtered(const QList<T>& source, Pred pred)
{
    QList<T> out;
    for (const T& value : source)
        if (pred(value))
            out.append(value);
    return out;
}

} // namespace

// The kind result is worked out first and joined by ||, so the label, window title and context are
// read only when the kind did not match. An item flagged as an image is tested against the word
// "image" even if it is also a file.
bool PickerLists::itemMatches(const ClipboardItem& item, const PickerSearch& search)
{
    using Field = ItemSearchForm::Field;
    // The kind test first: part of the word "image" or "file" finds every
    // item of that kind. A text is searched in its preview only.
    const ItemSearchForm* form = item.searchForm.get();
    bool kindMatch;
    if (item.isImage)
        kindMatch = search.matches(QStringLiteral("image"));
    else if (item.isFile)
        kindMatch = search.matches(item, form, Field::kind) || search.matches(QStringLiteral("file"));
    else
        kindMatch = search.matches(item, form, Field::kind);
    return kindMatch || search.matches(item, form, Field::label) || search.matches(item, form, Field::windowTitle)
        || search.matches(item, form, Field::contextBefore) || search.matches(item, form, Field::contextAfter);
}

HistorySubset PickerLists::filterItems(const QList<ClipboardItem>& items, const PickerSearch& search)
{
    // An empty search takes every item untested. Otherwise the whole list is the set of candidates
    // for the other overload, so both share one loop.
    if (search.isEmpty())
        return HistorySubset::all(items);
    return filterItems(HistorySubset::all(items), search);
}

HistorySubset PickerLists::filterItems(const HistorySubset& candidates, const PickerSearch& search)
{
    const QList<ClipboardItem>& items = candidates.source();
    // The whole source comes back here, not the candidates: these may be what an earlier search
    // left, and clearing the search must bring back the items it hid.
    if (search.isEmpty())
        return HistorySubset::all(items);
    // The two kind words are tested once for the whole list, not per item.
    const bool findsImages = search.matches(QStringLiteral("image"));
    const bool findsFiles = search.matches(QStringLiteral("file"));
    // Written through a pointer into room for every candidate, then cut
    // to the picks: an append per pick costs more than the test of most
    // items.
    QList<qsizetype> picks(candidates.size());
    // data() detaches the list once, before the loop. Writes stay in bounds because count never
    // runs ahead of k.
    qsizetype* out = picks.data();
    qsizetype count = 0;
    for (qsizetype k = 0; k < candidates.size(); ++k) {
        // k counts candidates and i is the item's place in the source. Storing i keeps the result
        // tied to the source, however narrow the candidates were. If the candidates are source
        // items 4, 9 and 12 and the last two match, the picks are 9 and 12.
        const qsizetype i = candidates.sourceIndex(k);
        const ClipboardItem& item = items.at(i);
        if ((item.isImage && findsImages) || (item.isFile && findsFiles) || itemMatches(item, search))
            out[count++] = i;
    }
    // This only shrinks the list, and shrinking keeps the allocation. With room for 10,000, 40
    // picks are squeezed below since 40 is under 5,000, while 6,000 picks keep the room they have.
    picks.resize(count);
    // The result is kept while the search stands: room for every
    // candidate is not.
    if (count < picks.capacity() / 2)
        picks.squeeze();
    return HistorySubset::of(items, std::move(picks));
}

PickerLists PickerLists::make(const QList<QuickPin>& pins, const QList<ClipboardItem>& items,
                              const QList<PinnedSnippet>& snippets, const PickerSearch& search)
{
    return withFilteredItems(pins, filterItems(items, search), snippets, search);
}

PickerLists PickerLists::withFilteredItems(const QList<QuickPin>& pins, HistorySubset filteredItems,
                                           const QList<PinnedSnippet>& snippets, const PickerSearch& search)
{
    PickerLists lists;
    lists.filteredItems = std::move(filteredItems);
    // Returning here leaves searchedSnippets empty, which keeps snippets out of the clipboard
    // tab's rows and their numbering.
    if (search.isEmpty()) {
        lists.filteredPins = pins;
        lists.filteredSnippets = snippets;
        return lists;
    }
    lists.filteredPins = filterPins(pins, search);
    lists.filteredSnippets = filterSnippets(snippets, search);
    // The two lists share storage until one of them is changed, so this copies no snippets.
    lists.searchedSnippets = lists.filteredSnippets;
    return lists;
}

namespace {

bool textMatches(const QString& text, const PickerSearch& search, FoldedTexts* folded)
{
    return folded ? search.matches(text, folded->folded(text, search)) : search.matches(text);
}

} // namespace

QList<QuickPin> PickerLists::filterPins(const QList<QuickPin>& pins, const PickerSearch& search, FoldedTexts* folded)
{
    if (search.isEmpty())
        return pins;
    return filtered(pins, [&](const QuickPin& p) { return textMatches(p.content, search, folded); });
}

QList<PinnedSnippet> PickerLists::filterSnippets(const QList<PinnedSnippet>& snippets, const PickerSearch& search,
                                                 FoldedTexts* folded)
{
    if (search.isEmpty())
        return snippets;
    // The title is tested first, so a snippet found by its title never has its longer content
    // read.
    return filtered(snippets, [&](const PinnedSnippet& s) {
        return textMatches(s.title, search, folded) || textMatches(s.content, search, folded);
    });
}

NavigableRows PickerLists::navigableRows(PickerTab tab) const
{
    // The order of the appends defines what a row index means. navigableIndexOf and navigableRow
    // repeat it by hand.
    NavigableRows rows;
    switch (tab) {
    case PickerTab::clipboard:
        rows.reserve(filteredPins.size() + filteredItems.size() + searchedSnippets.size());
        for (const QuickPin& p : filteredPins)
            rows.append(NavigableRow(p));
        for (qsizetype k = 0; k < filteredItems.size(); ++k)
            rows.append(filteredItems.row(k));
        for (const PinnedSnippet& s : searchedSnippets)
            rows.append(NavigableRow(s));
        break;
    case PickerTab::snippets:
        for (const PinnedSnippet& s : filteredSnippets)
            rows.append(NavigableRow(s));
        break;
    case PickerTab::boards:
        break;
    }
    return rows;
}

std::optional<int> PickerLists::navigableIndexOf(PickerTab tab, const QUuid& id) const
{
    // Searched in the rows' order, with nothing made of them.
    qsizetype index = 0;
    // index is captured by reference and runs on from one list to the next. With 2 pins, the item
    // at place 3 of the filtered history gives 2 + 3 = 5.
    const auto inList = [&](const auto& list) -> bool {
        for (const auto& entry : list) {
            if (entry.id == id)
                return true;
            ++index;
        }
        return false;
    };
    bool found = false;
    switch (tab) {
    case PickerTab::clipboard:
        // The || stops at the first list that holds the id, which leaves index at that row. If an
        // id stood in two lists, the earlier one would win.
        found = inList(filteredPins) || inList(filteredItems) || inList(searchedSnippets);
        break;
    case PickerTab::snippets:
        found = inList(filteredSnippets);
        break;
    case PickerTab::boards:
        break;
    }
    return found ? std::optional<int>(int(index)) : std::nullopt;
}

std::optional<NavigableRow> PickerLists::navigableRow(PickerTab tab, int index) const
{
    // A negative index would pass the size tests below and reach at() out of range.
    if (index < 0)
        return std::nullopt;
    qsizetype k = index;
    switch (tab) {
    case PickerTab::clipboard:
        if (k < filteredPins.size())
            return NavigableRow(filteredPins.at(k));
        // Each list passed over takes its size off k. With 2 pins and 5 items, index 6 becomes 4,
        // the last item, and index 7 becomes 5 and then 0, the first searched snippet.
        k -= filteredPins.size();
        if (k < filteredItems.size())
            return filteredItems.row(k);
        k -= filteredItems.size();
        if (k < searchedSnippets.size())
            return NavigableRow(searchedSnippets.at(k));
        break;
    case PickerTab::snippets:
        if (k < filteredSnippets.size())
            return NavigableRow(filteredSnippets.at(k));
        break;
    case PickerTab::boards:
        break;
    }
    // Reached by an index past the last row, and by any index on the boards tab.
    return std::nullopt;
}

int PickerLists::navigableRowCount(PickerTab tab) const
{
    switch (tab) {
    case PickerTab::clipboard:
        // Added up from the sizes, so no row is built just to be counted.
        return int(filteredPins.size() + filteredItems.size() + searchedSnippets.size());
    case PickerTab::snippets:
        return int(filteredSnippets.size());
    case PickerTab::boards:
        break;
    }
    return 0;
}

QString PickerLists::navListSignature(PickerTab tab) const
{
    // Two searches that each leave 12 rows give the same text, so an equal signature does not mean
    // equal rows.
    return rawValue(tab) + QLatin1Char('|') + QString::number(navigableRowCount(tab));
}

} // namespace quorvane
