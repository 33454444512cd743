#pragma once

#include "platform/FrontApplication.h"
#include "platform/Pasteboard.h"
#include "store/CaptureQueue.h"
#include "store/ClipboardItem.h"
#include "store/HistoryIndex.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace quorvane {

class CapturePause;
class Clock;
class SurroundingTextCapture;
class SurroundingTextReader;
struct StoreSettings;

// Where captured items go: the history, which keeps its own rules for
// repeats, duplicates and its maximum.
class CaptureTarget {
public:
    virtual ~CaptureTarget() = default;
    // The history, newest first.
    virtual const QList<ClipboardItem>& capturedHistory() const = 0;
    // The rule-based category, while the user has categories switched on.
    virtual void categorize(ClipboardItem& item) const = 0;
    // The same rule as the settings stand now, for a worker thread to apply.
    virtual std::function<void(ClipboardItem&)> categorizer() const = 0;
    // One copy of files, in clipboard order.
    virtual void insertCopiedFiles(const QList<ClipboardItem>& items) = 0;
    virtual void insertImage(ClipboardItem item) = 0;
    // `keys`: HistoryIndex::keysOf its content.
    virtual void insertText(ClipboardItem item, const HistoryIndex::TextKeys& keys) = 0;
    // The top item, with more of its context filled in.
    virtual void replaceTop(const ClipboardItem& item) = 0;
};

// The watch on the clipboard: notices each change (reported, or found by
// the poll where changes go unreported), decides whether it may be kept,
// and turns it into history items with what is known of where it came from.
// It remembers the change count last seen or written by this program, so
// that nothing is taken in twice and our own writes are never taken in.
//
// Whether a change may be kept is decided at once; what reads the whole of
// a copy (decoding a picture, converting RTF, the detections, the search
// form and the category of a text) runs on a worker thread, and the items
// reach the history in the order the copies were made.
class ClipboardCapture : public QObject {
    Q_OBJECT
public:
    struct Services {
        Pasteboard* pasteboard = nullptr;
        FrontApplication* frontApplication = nullptr;
        const Clock* clock = nullptr;
        // Read at each change: a changed setting applies from the next copy on.
        const StoreSettings* settings = nullptr;
        const CapturePause* pause = nullptr;
        // None: the text around a selection is never read.
        SurroundingTextReader* surroundingText = nullptr;
        int pollMs = 250;
        int contextMatchMs = 3000; // a late window title still fits a top item this young
    };

    ClipboardCapture(const Services& services, CaptureTarget& target, QObject* parent = nullptr);
    ~ClipboardCapture() override;

    qint64 lastChangeCount() const { return m_lastChangeCount; }
    void setLastChangeCount(qint64 count) { m_lastChangeCount = count; }
    // What is on the clipboard now counts as seen.
    void skipCurrent();

    void startPolling();
    bool isPolling() const { return m_pollTimer.isActive(); }
    void checkClipboard();
    bool hasCapturesInProgress() const { return !m_queue.isEmpty(); }
    int filesPerCopyLimit() const;
    void stopSurroundingTextCapture();

    // Code, its language, or else Markdown: judged from the text, its source
    // application and the clipboard types it came with (none for an edit).
    static void applyTextVerdicts(ClipboardItem& item, const QStringList& types);

private:
    struct CopySource {
        // The application the change is recorded from, as it stood when it was made.
        std::optional<FrontApp> application;
        // The program that took the clipboard when it shows no window of its own.
        std::optional<FrontApp> windowlessOwner;
    };
    CopySource copySource(const std::optional<PasteboardOrigin>& origin) const;
    // Asked by the clipboard before it reads anything of a change: an
    // excluded program's copy is never read. The verdict's source stays
    // for the capture of that change.
    bool mayRead(const PasteboardOrigin& origin);
    // Whether the change must not be recorded because of where it came
    // from: the reason and the identifier logged with it.
    std::optional<std::pair<QString, QString>> exclusion(const CopySource& source) const;
    // What is read of a change's context when it is looked at.
    struct CopyContext {
        qint64 changeCount = 0;
        // Read at once, while the window is surely there.
        std::optional<QString> windowTitle;
        // The process whose text around the selection is to be read.
        std::optional<qint64> surroundingTextPid;
    };
    CopyContext contextOf(const std::optional<FrontApp>& front, qint64 changeCount) const;
    void captureFiles(const QList<QUrl>& urls, const std::optional<QString>& source);
    void captureImage(const PasteboardContents& contents, const std::optional<QString>& source);
    void captureText(const PasteboardContents& contents, const std::optional<QString>& source,
                     const CopyContext& context);
    ClipboardItem capturedItem(ClipboardItem item, const std::optional<QString>& source) const;

    // Applies the window title after the insert queued before it, and asks
    // for the text around the selection, both for the copy of `selectedText`.
    void requestContext(const CopyContext& context, const std::optional<QString>& selectedText);
    // Fills what the top item lacks of its source window's title and the
    // text around its selection, while the item still fits the copy.
    void applyContext(qint64 changeCount, const std::optional<QString>& selectedText,
                      const std::optional<QString>& title, const std::optional<QString>& before = std::nullopt,
                      const std::optional<QString>& after = std::nullopt);

    Services m_services;
    CaptureTarget& m_target;
    // Where the change last judged before reading came from.
    std::optional<std::pair<PasteboardOrigin, CopySource>> m_judged;
    qint64 m_lastChangeCount = 0;
    QTimer m_pollTimer;
    CaptureQueue m_queue;
    SurroundingTextCapture* m_surroundingText = nullptr;
};

} // namespace quorvane
