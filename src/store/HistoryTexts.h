#pragma once

#include "store/ClipboardItem.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvane {

// The long texts of the history, each in a file of its own in the "texts"
// folder beside history.json, written once: the history file names the
// file instead of holding the text, so that a text of hundreds of
// megabytes costs the saves after it nothing. A file holds its text as one
// JSON string, as the history file would, and is named by its item's id,
// "<UUID>.json", or "<UUID>-<n>.json" for a later text of the same item
// (an edit): a file that a history on disk names is never replaced.
//
// Texts are written on a thread of their own, in the order asked for, so
// that a save goes on without waiting for one: the item joins the history
// file once its text is on disk, and `written` (run on that thread) tells
// when a write is over. The folder is private (0700), the files 0600.
class HistoryTexts {
public:
    // A text this long (in characters) or longer lies in a file of its own.
    static constexpr qsizetype minimumLength = 64 * 1024;
    static bool isLong(const ClipboardItem& item);

    explicit HistoryTexts(const QString& folder);
    // The write under way is finished; those still waiting are dropped.
    ~HistoryTexts();
    HistoryTexts(const HistoryTexts&) = delete;
    HistoryTexts& operator=(const HistoryTexts&) = delete;

    QString folder() const { return m_folder; }
    // Once it returns, the handler it replaced runs no more.
    void setWrittenHandler(std::function<void()> written);

    enum class State {
        Stored,  // on disk, under fileName
        Writing, // waiting or being written
        Failed,  // could not be written: the history file holds it itself
    };
    struct Place {
        State state = State::Writing;
        QString fileName;
    };
    // Where the item's text, as it is now, lies on disk; written from now
    // on when it does not yet.
    Place place(const ClipboardItem& item);
    bool isWriting() const;
    void waitForWrites();
    // Drops the writes still waiting, waits for the one under way, and
    // forgets every text.
    void reset();

    struct Read {
        std::optional<QString> text;
        bool gone = false; // no such file: the text is lost
        QString error;     // why it could not be read, when not gone
    };
    // A file's text, as the history file names it; narrows the file to the
    // user.
    Read read(const QString& fileName) const;
    // The text a history on disk names, as the item read back holds it.
    void noteStored(const QUuid& id, const QString& fileName, const ItemText& text);
    // The texts of other items are forgotten (their writes dropped).
    void keepOnly(const QSet<QUuid>& ids);

    // Removes the files of the folder that neither `named` holds, nor a
    // text kept here, nor `spare` asks to keep. Returns how many went.
    int removeUnnamed(const QSet<QString>& named, const std::function<bool(const QFileInfo&)>& spare);
    // Removes what writes cut short by a kill left, and narrows the folder
    // to the user; before any write.
    void removeLeftovers();

    // The name a file of ours may have: "<UUID>.json" or "<UUID>-<n>.json".
    static bool isFileName(const QString& name);
    // Every such name written anywhere in `bytes`, read as damaged as it
    // may be.
    static QSet<QString> namesIn(const QByteArray& bytes);

private:
    struct Entry {
        ItemText text;
        QString fileName;
        State state = State::Writing;
    };
    struct Write {
        QUuid id;
        ItemText text;
        QString fileName;
    };

    void run();
    bool store(const Write& write) const;
    QString freeName(const QUuid& id) const;

    const QString m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    QHash<QUuid, Entry> m_entries;
    std::deque<Write> m_queue;
    std::optional<Write> m_current;
    std::mutex m_writtenMutex; // held while the handler runs
    std::function<void()> m_written;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorvane
