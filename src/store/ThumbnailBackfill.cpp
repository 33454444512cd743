/*
 * Collects the pictures that still lack a thumbnail, makes each one on the thread pool, and emits
 * the finished ones as one hash. Each call of make() has its own watcher in m_running, so calls
 * may overlap. The watcher leaves that list when its results are handed over, or is cancelled and
 * waited for in the destructor.
 */
#include "store/ThumbnailBackfill.h"

#include <QtConcurrent/QtConcurrentMap>

namespace quorvane {

ThumbnailBackfill::ThumbnailBackfill(QObject* parent) : QObject(parent) {}

ThumbnailBackfill::~ThumbnailBackfill()
{
    // Only the decodes already under way are waited for: one picture per
    // thread, never the whole list.
    for (QFutureWatcher<Made>* watcher : std::as_const(m_running)) {
        // Cut off first, so that no finished handler runs on an object being destroyed.
        watcher->disconnect(this);
        watcher->cancel();
        watcher->waitForFinished();
    }
}

void ThumbnailBackfill::make(const QList<ClipboardItem>& items)
{
    QList<std::pair<QUuid, ImageHandle>> pictures;
    for (const ClipboardItem& item : items)
        if (item.isImage && item.thumbnail().isNull() && !item.image.isNull())
            pictures.append({item.id, item.image});
    if (pictures.isEmpty())
        return;

    auto* watcher = new QFutureWatcher<Made>(this);
    m_running.append(watcher);
    connect(watcher, &QFutureWatcher<Made>::finished, this, [this, watcher] {
        QHash<QUuid, QImage> thumbnails;
        const QFuture<Made> future = watcher->future();
        // A picture whose thumbnail came out null is left out of the hash.
        for (int i = 0; i < future.resultCount(); ++i) {
            const Made& result = future.resultAt(i);
            if (!result.second.isNull())
                thumbnails.insert(result.first, result.second);
        }
        m_running.removeOne(watcher);
        watcher->deleteLater();
        if (!thumbnails.isEmpty())
            Q_EMIT made(thumbnails);
    });
    watcher->setFuture(QtConcurrent::mapped(std::move(pictures), [](const std::pair<QUuid, ImageHandle>& picture) {
        return Made{picture.first, picture.second.thumbnail()};
    }));
}

} // namespace quorvane
