#pragma once

#include "platform/FrontApplication.h"
#include "store/CapturePause.h"
#include "store/ClearUndoStash.h"
#include "store/ClipboardCapture.h"
#include "store/ClipboardItem.h"
#include "store/HistoryDisk.h"
#include "store/HistoryIndex.h"
#include "store/ImportMerge.h"
#include "store/OneShotTimer.h"
#include "store/PasteboardWriter.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"
#include "store/QuickPinList.h"
#include "store/SnippetLibrary.h"
#include "store/ReusedItems.h"
#include "store/SnippetSuggestions.h"
#include "store/ThumbnailBackfill.h"
#include "store/StoreSettings.h"

#include <QDateTime>
#include <functional>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class Pasteboard;
class ScreenshotWatcher;
class UserFolders;
class SurroundingTextReader;
class UserDefaults;
struct PasteboardPayload;

// The store: the clipboard history, the settings, and the watch on the
// clipboard that turns each copy into a history item. One instance per
// process, reached through shared() once the application has created it.
// It keeps the history list and its rules itself and hands the rest to
// parts of its own: the capture and its pause, the quick pins, the
// snippets and the suggestions of new ones, the merge of an imported
// backup, and the history on disk.
// Everything here runs on the main thread.
class ClipboardManager : public QObject, private CaptureTarget {
    Q_OBJECT
public:
    struct Timings {
        int pollMs = 250;            // clipboard poll
        int saveDelayMs = 2000;      // history save at most this long after the first unsaved change
        int contextMatchMs = 3000;   // a late window title still fits a top item this young
        int clearUndoMs = 10000;     // a picker clear can be undone this long
        int retentionSweepMs = 3600 * 1000; // how often aged items are looked for
        int screenshotScanMs = 3000;  // how often the screenshot folder is looked at; 0: never
        int sessionSecondMs = 1000;   // how long one second of the session length lasts
    };

    struct Services {
        Pasteboard* pasteboard = nullptr;
        FrontApplication* frontApplication = nullptr;
        UserDefaults* defaults = nullptr;
        const Clock* clock = nullptr;
        QString supportDir;          // history lives in supportDir/ClipboardHistory
        Timings timings;
        // The text around a copied selection, read while the user asks
        // for it; none: never read.
        SurroundingTextReader* surroundingText = nullptr;
        // Where the screenshot folder is looked for; none: screenshots
        // saved as files are not taken in. Used from a worker thread too.
        const UserFolders* userFolders = nullptr;
        // The history file is read on the history's thread, so that a long
        // history does not hold up the start: the list holds what was
        // copied meanwhile and fills when the file is read (historyLoaded).
        bool loadHistoryInBackground = false;
        // With loadHistoryInBackground: the read waits for
        // startHistoryRead(), so that whatever the start-up still has to
        // do has the processor first.
        bool historyReadWhenAsked = false;
    };

    explicit ClipboardManager(const Services& services, QObject* parent = nullptr);
    ~ClipboardManager() override;

    // The process-wide store; create() runs the whole start-up once.
    static ClipboardManager& shared();
    static bool exists();
    static ClipboardManager& create(const Services& services);
    // Ends the process-wide store (tests that start the application more
    // than once).
    static void destroyShared();

    // History, newest first.
    const QList<ClipboardItem>& items() const { return m_items; }
    void setItems(const QList<ClipboardItem>& items);
    std::optional<ClipboardItem> item(const QUuid& id) const;

    // Settings: changing them changes memory only; saveSettings() writes.
    const StoreSettings& settings() const { return m_settings; }
    void setSettings(const StoreSettings& settings);
    void saveSettings();

    // The tab the picker opens on next, once ("clipboard", "snippets",
    // "boards"): set by whoever shows the picker for a purpose of its own.
    std::optional<QString> pickerInitialTab() const { return m_pickerInitialTab; }
    void setPickerInitialTab(const std::optional<QString>& tab) { m_pickerInitialTab = tab; }

    // The clipboard's change count last seen or written by us.
    qint64 lastChangeCount() const { return m_capture.lastChangeCount(); }
    // Puts our own payload on the clipboard and records the new change
    // count, so that the poll never takes our write in as a copy.
    void writeOwn(const PasteboardPayload& payload);

    // Capture pause: its end, distantFuture() for a pause until resumed,
    // null while capture runs.
    std::optional<QDateTime> captureSnoozedUntil() const { return m_pause.until(); }
    void setCaptureSnoozedUntil(const std::optional<QDateTime>& until);
    bool isCaptureSnoozed() const;
    static QDateTime distantFuture();

    // Pauses capture for `seconds` (0 or less ends it on the next turn of
    // the event loop), or until resumed when none; replaces a running
    // pause. What is on the clipboard now is never captured.
    void pauseCapture(std::optional<double> seconds = std::nullopt);
    // Ends a pause by hand; what was copied during it is not captured.
    void resumeCapture();
    // The clipboard is cleared when the screen locks, if the user asked for
    // it; the session's lock watcher calls this.
    void handleScreenLocked();

    // --- History operations --------------------------------------------

    // Removes the item (matched by id) on a later turn of the event loop.
    void remove(const ClipboardItem& item);
    // The full wipe: history and quick pins, on a later turn of the event
    // loop, without undo; also restarts the session span.
    void clearAll();
    // The picker's clears. Both keep what they removed for one undo and
    // return how many items an undo would now restore (0: nothing removed).
    int clear(const QDateTime& since);
    int clearAllFromPicker();
    // Puts the items of the recent picker clears back, by time stamp.
    void undoLastClear();
    void discardClearUndo();
    // The items a recent picker clear holds for undo (the history import
    // counts them as present).
    QList<ClipboardItem> clearUndoStash() const { return m_clearUndoStash.items(); }

    // Sets or (with no label, or a blank one) removes an item's label; a
    // colour needs a label. Line breaks become spaces; at most 80 characters.
    void setCustomLabel(const QUuid& itemId, const std::optional<QString>& label,
                        const std::optional<BoardAccentColor>& color);
    // Replaces the text of a text item in place. Blank or unchanged texts,
    // unknown ids and picture or file items are left alone.
    void updateItemContent(const QUuid& id, const QString& newText);

    // (Re)arms the wipe after sessionDuration seconds; off at 0 and at any
    // length shorter than the shortest one the settings offer.
    void startSessionTimer();

    // --- Quick pins ------------------------------------------------------

    // Newest pin first.
    const QList<QuickPin>& quickPins() const { return m_quickPins.pins(); }
    // Replaces the pins in memory; saveQuickPins() writes them.
    void setQuickPins(const QList<QuickPin>& pins);
    void loadQuickPins();
    void saveQuickPins();
    // Pins a text at the top unless a pin of it exists already.
    void pinItem(const QString& content);
    void pinItem(const ItemText& content);
    bool isPinned(const QString& content) const;
    bool isPinned(const ItemText& content) const;
    // Unpinning, from a pin row (by id) or a history row (the first pin of
    // its text); both save.
    void removeQuickPin(const QUuid& id);
    void unpinContent(const QString& content);
    void unpinContent(const ItemText& content);

    // --- Snippets --------------------------------------------------------

    // The snippet library in manual order.
    const QList<PinnedSnippet>& pinnedItems() const { return m_snippets.snippets(); }
    // Replaces the snippets in memory; savePinnedItems() writes them.
    void setPinnedItems(const QList<PinnedSnippet>& snippets);
    void loadPinnedItems();
    // Renumbers sortOrder to the list positions and writes the list.
    void savePinnedItems();
    void addSnippet(const QString& title, const QString& content, const std::optional<BoardAccentColor>& color);
    void updateSnippet(const QUuid& id, const QString& title, const QString& content);
    void setSnippetColor(const QUuid& id, const std::optional<BoardAccentColor>& color);
    // One more paste of the snippet.
    void recordSnippetUse(const QUuid& id);
    // Removes every snippet with this id and saves.
    void removeSnippet(const QUuid& id);
    // Moves the snippets at `offsets` to stand before the one that was at
    // `destination` (the count: to the end), keeping their order, and saves.
    void moveSnippets(const QList<int>& offsets, int destination);
    // The order lists show: manual, or by use when sortSnippetsByUsage is on.
    QList<PinnedSnippet> displaySnippets() const;

    // (Re)starts the clipboard poll without capturing what is there now.
    // The poll is the fallback: a change the clipboard reports is looked
    // at as soon as it is reported, and where the clipboard reports every
    // change there is no poll at all.
    void startPolling();
    bool isPolling() const { return m_capture.isPolling(); }
    // One tick of the poll.
    void checkClipboard();
    // Copies still on their way into the history (a picture being decoded).
    bool hasCapturesInProgress() const { return m_capture.hasCapturesInProgress(); }
    // The most files one copy adds to the history: a copy of a whole folder
    // must not push everything else out.
    int filesPerCopyLimit() const;

    // Puts items back on the clipboard for another application to paste,
    // recording the new change count so the poll does not capture our own
    // write. A pasted text counts as one more use of it.
    //
    // An item whose file is gone (a picture whose picture file went, with
    // no text to give instead; a file that no longer exists) would paste
    // nothing: it is not written, the clipboard keeps what it held,
    // pasteRefused() tells the user why and the result is false.
    bool paste(const ClipboardItem& item);
    // As paste(), but the payload is handed back for a paste of its own
    // rather than written: none when the item cannot be pasted (told).
    std::optional<PasteboardPayload> payloadToPaste(const ClipboardItem& item);
    // Items the paste queue hands out are not counted as reuses; the queue
    // lives in the application layer, so it tells the store how to ask.
    void setPasteQueueActiveCheck(std::function<bool()> isActive) { m_pasteQueueActive = std::move(isActive); }
    // The payload of several items for a paste of its own: those whose file
    // is gone are left out and told of; none when none is left to write.
    std::optional<PasteboardPayload> payloadToPasteMultiple(const QList<ClipboardItem>& items);
    // What the user is told when these items could not be pasted because
    // their files are gone.
    static QString missingFileNotice(const QList<ClipboardItem>& missing);

    // A tool's result (a recognised text, a picked colour, ...): a new item
    // on top of the history, cut to the maximum like every insert and never
    // merged with an older item, then put on the clipboard with the change
    // count recorded, so that the poll does not take it in a second time.
    void insertToolResult(const ClipboardItem& item);
    // The same with the clipboard's payload made beforehand (off the main
    // thread, for a long text).
    void insertToolResult(const ClipboardItem& item, const PasteboardPayload& payload);

    using ImportSummary = quorvane::ImportSummary;
    // Merges a backup's items (by identity), quick pins and snippets (by
    // content) into the store, newest items first, cut to the maximum.
    // The pictures of the items that stay become the history's own off the
    // main thread: put into its folder and synced before the history that
    // names them is written, or held in memory while the history is not
    // saved. `picturesAdopted` runs on this object's thread once none of
    // them needs the file it came from (the backup's unpacked folder); their
    // thumbnails are made from then on.
    ImportSummary mergeImportedHistory(const ImportMerge::Incoming& backup,
                                       std::function<void()> picturesAdopted = {});
    // How many of a backup's newest items a merge could keep at most: the
    // history's maximum, plus the items held now, which the backup may
    // repeat. Older ones need not be built.
    qsizetype importableItemCount() const;

    // Joins the texts among `items`, oldest copy first, into a new item on
    // top of the history (inserted on a later turn) and returns it; a
    // single text is returned as it is, and no text at all gives none.
    std::optional<ClipboardItem> mergeItems(const QList<ClipboardItem>& items, const QString& separator);

    // Ends the reading of the text around copies, waiting for a read under
    // way: its reader is about to go.
    void stopSurroundingTextCapture();

    // Looks at the screenshot folder every few seconds from now on and
    // takes each new picture saved there into the history.
    void startScreenshotMonitoring();
    // A picture this program wrote into one of the user's folders: it is
    // in the history already, so the screenshot scan must not take it again.
    void ignoreOwnSavedPicture(const QString& path);

    // Forgets the items older than the retention period, on a later turn.
    void sweepExpiredItems();
    // History saving was turned off: the history folder is emptied, off the
    // main thread; the items in memory stay, pictures included. Something
    // that could not be deleted is logged and reported by historyWipeFailed.
    void wipeClipboardHistoryFromDisk();

    // Gives the items that have no category yet their rule-based one, on a
    // later turn, while the user has categories switched on.
    void bulkClassifyExistingItems();
    // Stores a category the on-device model found for `classifiedContent`,
    // but only while the item still holds exactly that text and still has
    // no category: an item edited or labelled while the model was at work
    // keeps its own. True when written.
    bool applyModelCategory(const QUuid& itemId, const QString& classifiedContent, ItemCategory category);
    // Changes fields of one item in place (never its text: the index
    // stays); false when no item has the id. The change is announced and
    // saved like every other.
    bool modifyItem(const QUuid& itemId, const std::function<void(ClipboardItem&)>& change);

    // One more reuse of an item's text (copied or pasted again).
    void recordSuggestionUse(const QUuid& itemId, const std::optional<QString>& contentFallback);
    // Whether the picker marks the item as worth saving as a snippet.
    bool isSuggestedSnippet(const ClipboardItem& item) const;
    // The same for a quick pin's text, judged by the newest reused item
    // with that text.
    bool isSuggestedContent(const QString& text) const;
    // Some history item is suggested: the picker shows its banner.
    bool hasActiveSnippetSuggestion() const;
    // Never suggest this text again (nor the same text with a final mark).
    void dismissSuggestion(const QString& content);

    QString clipboardHistoryDir() const;
    QString clipboardImageCacheDir() const;
    // Hands the current list to the history's own thread, which writes it;
    // returns at once.
    void saveClipboardHistory();
    void loadClipboardHistory();
    // The history file is still being read in the background.
    bool isHistoryLoading() const;
    // Starts the read held back by historyReadWhenAsked; nothing once it
    // has started.
    void startHistoryRead();
    // Writes a save still waiting for its delay and waits until everything
    // handed to the history's thread is on disk (at quit).
    void flushPendingSave();
    // Waits until everything handed to the history's thread is done,
    // without starting a save still waiting for its delay.
    void waitForHistoryWrites();
    // Where the history read at start-up, or a copy of it, was kept aside
    // because it could not be read whole; none when it could.
    std::optional<QString> historyKeptAsidePath() const;

    Pasteboard& pasteboard() const { return *m_services.pasteboard; }
    const Clock& clock() const { return *m_services.clock; }
    UserDefaults& defaults() const { return *m_services.defaults; }

Q_SIGNALS:
    void itemsChanged();
    void settingsChanged();
    void quickPinsChanged();
    void pinnedItemsChanged();
    void captureSnoozeChanged();
    // A short notice for the user; the application shows it as a toast.
    void noticeRequested(const QString& text);
    // A paste left out items whose files are gone; `notice` says which.
    void pasteRefused(const QString& notice);
    // The history file, or a copy of it, was kept aside at `path` because
    // it could not be read whole.
    void historyKeptAside(const QString& path);
    // The history, or a picture of it, could not be written; `error` says why.
    void historySaveFailed(const QString& error);
    // Turning saving off left files in the history folder; `error` says what.
    void historyWipeFailed(const QString& error);
    // A text item without a category joined the history or was edited: the
    // local model may label it. Only while categories are switched on.
    void uncategorizedText(const QUuid& itemId);
    // The rule pass over the history ended: the model's pass may follow.
    void rulePassFinished();
    // The history read in the background is in the list.
    void historyLoaded();

private:
    void loadSettings();
    // Logs and tells that these items were not pasted, their files gone.
    void refusePaste(const QList<ClipboardItem>& missing);
    // The session length ran out: the whole history goes, and the log says so.
    void endSession();
    // The rule-based category, while the user has categories switched on.
    void categorize(ClipboardItem& item) const override;
    std::function<void(ClipboardItem&)> categorizer() const override;
    void scheduleSave();
    void saveWhenDue();
    void saveHistoryIfEnabled();
    void takeLoadedHistory(const QList<ClipboardItem>& loaded, const HistoryIndex& loadedIndex);
    // Operations on the whole history wait for the rest of it.
    void completeHistoryLoad();
    void checkLoadedImages();
    // The loaded pictures were looked at: thumbnails shown, lost items gone.
    void showCheckedImages(const QSet<QUuid>& lost, const QHash<QUuid, QImage>& thumbnails);
    // Items whose pictures are gone leave the list, whenever that is found.
    // False when none of them was in it.
    bool dropItemsOfLostPictures(const QSet<QUuid>& lost);
    int stashForUndo(const QList<ClipboardItem>& items);
    void redetectEditedText(ClipboardItem& item) const;

    const QList<ClipboardItem>& capturedHistory() const override;
    void replaceTop(const ClipboardItem& item) override;
    const ClipboardItem* itemById(const QUuid& id) const;

    void insertCopiedFiles(const QList<ClipboardItem>& items) override;
    void insertImage(ClipboardItem item) override;
    void insertText(ClipboardItem item, const HistoryIndex::TextKeys& keys) override;
    void insertAtTop(ClipboardItem item, const HistoryIndex::TextKeys* keys = nullptr);
    bool isRepeatOfTop(const ClipboardItem& top, const ClipboardItem& item) const;
    void putOnTop(ClipboardItem item, const HistoryIndex::TextKeys* keys = nullptr);
    void cutToMaximum();
    void removeItems(const QList<QUuid>& ids);
    void announceItemsChanged();

    Services m_services;
    QList<ClipboardItem> m_items;
    HistoryIndex m_index; // in step with m_items
    ReusedItems m_reused; // in step with m_items too
    StoreSettings m_settings;
    std::optional<QString> m_pickerInitialTab;
    QuickPinList m_quickPins;
    SnippetLibrary m_snippets;
    CapturePause m_pause;
    // After the settings and the pause it reads, and after the history it
    // feeds: its queued steps end with it.
    ClipboardCapture m_capture;
    OneShotTimer m_sessionTimer;
    QTimer m_retentionTimer;
    ScreenshotWatcher* m_screenshotWatcher = nullptr;
    ClearUndoStash m_clearUndoStash;
    SnippetSuggestions m_suggestions;
    ThumbnailBackfill m_thumbnailBackfill;
    // Ended first, by the destructor, so that its thread finishes the
    // writes handed to it while the rest of the store still stands.
    std::unique_ptr<HistoryDisk> m_disk;
    PasteboardWriter m_writer;
    std::function<bool()> m_pasteQueueActive;
};

} // namespace quorvane
