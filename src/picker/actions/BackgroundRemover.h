#pragma once

#include "store/ClipboardItem.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class QThreadPool;

namespace quorvane {

class ActionResults;
class ForegroundSegmenter;

// Cuts the subject of an image item out of its background: the menu's
// "Remove Background" and the picker row's button both run this.
//
// The row shows its busy mark while the subject is sought on a worker
// thread; the cut-out (the picture with its background made transparent)
// becomes a new image item on top of the history. Every way it can fail
// tells the user in one sentence; nothing fails silently. The source item
// never changes.
class BackgroundRemover : public QObject {
    Q_OBJECT
public:
    BackgroundRemover(ForegroundSegmenter& segmenter, ActionResults& results, QThreadPool* pool = nullptr,
                      QObject* parent = nullptr);
    // Waits for the removals still running: the segmenter may go right
    // after us.
    ~BackgroundRemover() override;

    // The item has no picture, or its picture does not decode.
    static QString unreadableImageMessage() { return QStringLiteral("Couldn't process image"); }
    // The picture holds nothing that stands out from its background.
    static QString noForegroundMessage() { return QStringLiteral("Couldn't detect foreground"); }
    // The segmenter failed.
    static QString failedMessage() { return QStringLiteral("Couldn't remove background"); }

    // Starts a removal and returns at once. Several may run together, each
    // delivering its own result; a removal still running when the picker
    // closes delivers all the same.
    void removeBackground(const ClipboardItem& item);

    // The picture with `mask` (grey, 255 keeps a pixel, 0 makes it
    // transparent; scaled to the picture when its size differs) applied
    // to its transparency. Size and pixel density stay the picture's.
    static QImage cutOut(const QImage& picture, const QImage& mask);

private:
    struct Outcome;
    void finish(const QUuid& sourceId, const Outcome& outcome);

    ForegroundSegmenter& m_segmenter;
    ActionResults& m_results;
    QThreadPool* m_pool;
    QList<QFuture<Outcome>> m_running;
};

} // namespace quorvane
