#pragma once

#include "store/ClipboardItem.h"
#include "store/HistoryIndex.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>

namespace quorvane {

// What an import of a backup added, skipped and cut.
struct ImportSummary {
    qint64 imported = 0;        // new items still in the history after the cut
    qint64 duplicates = 0;      // items skipped: the history or the undo stash has them
    qint64 trimmedByCap = 0;    // items, old or new, cut by the history's maximum
    qint64 pinsAdded = 0;
    qint64 snippetsAdded = 0;
    qint64 retentionAtRisk = 0; // imported items the next retention sweep will take
    bool operator==(const ImportSummary&) const = default;
};

// How a backup's items, quick pins and snippets join what the store holds:
// items by identity, pins and snippets by their text. Worked out on plain
// lists, so that the store only applies the outcome.
class ImportMerge {
public:
    // What the store holds now.
    struct Current {
        QList<ClipboardItem> items;
        QList<ClipboardItem> undoStash; // counted as present
        QList<QuickPin> pins;
        QList<PinnedSnippet> snippets;
        int maxRemember = 1;
        // Items older than this go at the next retention sweep; none: kept.
        std::optional<QDateTime> retentionCutOff;
    };
    // What the backup brings.
    struct Incoming {
        QList<ClipboardItem> items;
        QList<QuickPin> pins;
        QList<PinnedSnippet> snippets;
        // Items the backup holds but the reader did not build, as `items`
        // already fill the history: each one is counted, as one the history
        // has already or as one the cut leaves out, never added.
        QList<QUuid> leftOutIds;
        // `items` indexed where they were read, off the main thread: the
        // merge reuses their entries rather than reading each text again.
        HistoryIndex index;
    };
    struct Outcome {
        QList<ClipboardItem> items;      // the new history, newest first, cut to the maximum
        QSet<QUuid> importedIds;         // the backup's items among them or cut
        QList<QuickPin> addedPins;       // to go after the present pins
        QList<PinnedSnippet> addedSnippets; // to go after the present snippets
        ImportSummary summary;
    };

    static Outcome merge(const Current& current, const Incoming& incoming);
};

} // namespace quorvane
