#pragma once

#include "platform/Pasteboard.h"
#include "store/ClipboardItem.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUuid>

namespace quorvane {

class ClipboardManager;

// How every item tool delivers what it made: never by changing the item it
// started from, but as a new item on top of the history, put on the
// clipboard so that the next Ctrl+V pastes it, and announced to the picker,
// which highlights it. Main thread only.
class ActionResults {
public:
    explicit ActionResults(ClipboardManager& store);

    // The text result: a new text item with `text` unchanged, on the
    // clipboard as plain text only; "action confirmed" names the new item.
    ClipboardItem insertTextResult(const QString& text);
    // The same without the confirmation, for a tool that confirms later.
    ClipboardItem insertTextResultUnconfirmed(const QString& text);
    // A text result made beforehand, on any thread (a worker, for a long
    // text): the item and what goes on the clipboard.
    struct PreparedText {
        ClipboardItem item;
        PasteboardPayload payload;
    };
    static PreparedText prepareTextResult(const QString& text, const QDateTime& now);
    // Inserts and confirms a prepared text result, as insertTextResult().
    void insertPreparedTextResult(const PreparedText& prepared);
    // The image result: a new picture item whose source is Quorvane itself.
    ClipboardItem insertImageResult(const QImage& image);

    // The result items as the steps build them, at time `now`. Safe on any
    // thread.
    static ClipboardItem textResultItem(const QString& text, const QDateTime& now);
    static ClipboardItem imageResultItem(const QImage& image, const QDateTime& now);

    ClipboardManager& store() const { return m_store; }

private:
    ClipboardManager& m_store;
};

} // namespace quorvane
