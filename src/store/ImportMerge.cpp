#include "store/ImportMerge.h"

#include "store/HistoryIndex.h"

#include <QString>
#include <algorithm>

namespace quorvane {

namespace {

QUuid unusedId(const QSet<QUuid>& taken)
{
    QUuid id = QUuid::createUuid();
    while (taken.contains(id))
        id = QUuid::createUuid();
    return id;
}

// The entries of `incoming` whose text none of `present` has, canonically.
// An added one whose identifier is taken already (by one of ours, or by an
// earlier one of the same import) gets a new identifier: operations that go
// by identifier would otherwise reach two at once.
template <typename Entry>
QList<Entry> addedByText(const QList<Entry>& present, const QList<Entry>& incoming)
{
    QSet<ItemText> texts;
    QSet<QUuid> ids;
    for (const Entry& entry : present) {
        texts.insert(HistoryIndex::canonical(entry.content));
        ids.insert(entry.id);
    }
    QList<Entry> added;
    for (Entry entry : incoming) {
        if (texts.contains(HistoryIndex::canonical(entry.content)))
            continue;
        if (ids.contains(entry.id))
            entry.id = unusedId(ids);
        ids.insert(entry.id);
        added.append(entry);
    }
    return added;
}

} // namespace

ImportMerge::Outcome ImportMerge::merge(const Current& current, const Incoming& incoming)
{
    Outcome out;
    QSet<QUuid> known;
    for (const ClipboardItem& item : current.items)
        known.insert(item.id);
    for (const ClipboardItem& item : current.undoStash)
        known.insert(item.id);

    // A backup that names one identifier twice brings that item once.
    QList<ClipboardItem> fresh;
    for (const ClipboardItem& item : incoming.items) {
        if (known.contains(item.id) || out.importedIds.contains(item.id))
            continue;
        fresh.append(item);
        out.importedIds.insert(item.id);
    }
    out.summary.duplicates = incoming.items.size() - fresh.size();
    QSet<QUuid> counted = out.importedIds;
    qint64 leftOutNew = 0;
    for (const QUuid& id : incoming.leftOutIds) {
        if (known.contains(id) || counted.contains(id)) {
            ++out.summary.duplicates;
        } else {
            counted.insert(id);
            ++leftOutNew;
        }
    }

    // Newest first; on equal times an imported item comes first.
    out.items = fresh + current.items;
    std::stable_sort(out.items.begin(), out.items.end(),
                     [](const ClipboardItem& a, const ClipboardItem& b) { return a.timestamp > b.timestamp; });
    const int max = qMax(1, current.maxRemember);
    if (out.items.size() > max) {
        out.summary.trimmedByCap = out.items.size() - max;
        out.items.resize(max);
    }
    out.summary.trimmedByCap += leftOutNew;
    for (const ClipboardItem& item : std::as_const(out.items)) {
        if (!out.importedIds.contains(item.id))
            continue;
        ++out.summary.imported;
        if (current.retentionCutOff && item.timestamp < *current.retentionCutOff)
            ++out.summary.retentionAtRisk;
    }

    out.addedPins = addedByText(current.pins, incoming.pins);
    out.summary.pinsAdded = out.addedPins.size();
    out.addedSnippets = addedByText(current.snippets, incoming.snippets);
    out.summary.snippetsAdded = out.addedSnippets.size();
    return out;
}

} // namespace quorvane
