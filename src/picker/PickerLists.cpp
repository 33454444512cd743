#include "picker/PickerLists.h"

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

bool PickerLists::itemMatches(const ClipboardItem& item, const PickerSearch& search)
{
    // The kind test first: part of the word "image" or "file" finds every
    // item of that kind. A text is searched in its preview only.
    bool kindMatch;
    if (item.isImage)
        kindMatch = search.matches(QStringLiteral("image"));
    else if (item.isFile)
        kindMatch = search.matches(item.fileName.value_or(QString())) || search.matches(QStringLiteral("file"));
    else
        kindMatch = search.matches(item.preview);
    return kindMatch || search.matches(item.customLabel) || search.matches(item.sourceWindowTitle)
        || search.matches(item.sourceContextBefore) || search.matches(item.sourceContextAfter);
}

PickerLists PickerLists::make(const QList<QuickPin>& pins, const QList<ClipboardItem>& items,
                              const QList<PinnedSnippet>& snippets, const PickerSearch& search)
{
    PickerLists lists;
    if (search.isEmpty()) {
        lists.filteredPins = pins;
        lists.filteredItems = items;
        lists.filteredSnippets = snippets;
        return lists;
    }
    lists.filteredPins = filtered(pins, [&](const QuickPin& p) { return search.matches(p.content); });
    lists.filteredItems = filtered(items, [&](const ClipboardItem& i) { return itemMatches(i, search); });
    lists.filteredSnippets = filtered(snippets, [&](const PinnedSnippet& s) {
        return search.matches(s.title) || search.matches(s.content);
    });
    lists.searchedSnippets = lists.filteredSnippets;
    return lists;
}

NavigableRows PickerLists::navigableRows(PickerTab tab) const
{
    NavigableRows rows;
    switch (tab) {
    case PickerTab::clipboard:
        rows.reserve(filteredPins.size() + filteredItems.size() + searchedSnippets.size());
        for (const QuickPin& p : filteredPins)
            rows.append(NavigableRow(p));
        for (const ClipboardItem& i : filteredItems)
            rows.append(NavigableRow(i));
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

int PickerLists::navigableRowCount(PickerTab tab) const
{
    switch (tab) {
    case PickerTab::clipboard:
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
    return rawValue(tab) + QLatin1Char('|') + QString::number(navigableRowCount(tab));
}

} // namespace quorvane
