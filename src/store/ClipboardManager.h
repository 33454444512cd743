#pragma once

#include "store/ClipboardItem.h"
#include "store/HistoryFile.h"
#include "store/PasteboardWriter.h"
#include "store/StoreSettings.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class FrontApplication;
class Pasteboard;
class UserDefaults;
struct PasteboardContents;

// The store: the clipboard history, the settings, and the watch on the
// clipboard that turns each copy into a history item. One instance per
// process, reached through shared() once the application has created it.
// Everything here runs on the main thread.
class ClipboardManager : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int pollMs = 250;            // clipboard poll
        int saveDelayMs = 2000;      // history save after the list last changed
        int contextMatchMs = 3000;   // a late window title still fits a top item this young
    };

    struct Services {
        Pasteboard* pasteboard = nullptr;
        FrontApplication* frontApplication = nullptr;
        UserDefaults* defaults = nullptr;
        const Clock* clock = nullptr;
        QString supportDir;          // history lives in supportDir/ClipboardHistory
        Timings timings;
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

    // The clipboard's change count last seen or written by us.
    qint64 lastChangeCount() const { return m_lastChangeCount; }
    void setLastChangeCount(qint64 count) { m_lastChangeCount = count; }

    // Capture pause (null when capture runs).
    std::optional<QDateTime> captureSnoozedUntil() const { return m_captureSnoozedUntil; }
    void setCaptureSnoozedUntil(const std::optional<QDateTime>& until) { m_captureSnoozedUntil = until; }
    bool isCaptureSnoozed() const;

    // (Re)starts the clipboard poll without capturing what is there now.
    void startPolling();
    // One tick of the poll.
    void checkClipboard();

    // Puts items back on the clipboard for another application to paste,
    // recording the new change count so the poll does not capture our own
    // write. A pasted text counts as one more use of it.
    void paste(const ClipboardItem& item);
    void pasteMultiple(const QList<ClipboardItem>& items);

    // One more reuse of an item's text (copied or pasted again).
    void recordSuggestionUse(const QUuid& itemId, const std::optional<QString>& contentFallback);

    QString clipboardHistoryDir() const;
    QString clipboardImageCacheDir() const;
    void saveClipboardHistory();
    void loadClipboardHistory();
    // Writes a save still waiting for its delay (at quit).
    void flushPendingSave();

    Pasteboard& pasteboard() const { return *m_services.pasteboard; }
    const Clock& clock() const { return *m_services.clock; }
    UserDefaults& defaults() const { return *m_services.defaults; }

Q_SIGNALS:
    void itemsChanged();
    void settingsChanged();

private:
    void loadSettings();
    void scheduleSave();

    void captureFiles(const QList<QUrl>& urls, const std::optional<QString>& source);
    bool captureImage(const PasteboardContents& contents, const std::optional<QString>& source);
    void captureText(const PasteboardContents& contents, const std::optional<QString>& source);

    void insertFile(ClipboardItem item);
    void insertImage(ClipboardItem item);
    void insertText(ClipboardItem item);
    void insertAtTop(ClipboardItem item);

    void queueWindowTitle(quint64 windowId, const std::optional<QString>& selectedText, qint64 changeCount);
    void applyContext(qint64 changeCount, const std::optional<QString>& selectedText,
                      const std::optional<QString>& title);

    Services m_services;
    QList<ClipboardItem> m_items;
    StoreSettings m_settings;
    qint64 m_lastChangeCount = 0;
    std::optional<QDateTime> m_captureSnoozedUntil;
    QTimer m_pollTimer;
    QTimer m_saveTimer;
    std::unique_ptr<HistoryFile> m_historyFile;
    PasteboardWriter m_writer;
};

} // namespace quorvane
