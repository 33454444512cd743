#pragma once

#include "store/ClipboardItem.h"

#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QUuid>

namespace quorvane {

// Makes the list thumbnails of pictures that arrived without one (a
// backup's pictures are proved whole without being decoded), on every core
// at once and off the main thread. Each handle keeps its thumbnail as soon
// as it is made, so a row drawn meanwhile finds it; `made` then hands them
// all over at once. What has not started when the backfill goes is dropped.
class ThumbnailBackfill : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailBackfill(QObject* parent = nullptr);
    ~ThumbnailBackfill() override;

    // The pictures among `items` that have no thumbnail yet.
    void make(const QList<ClipboardItem>& items);

Q_SIGNALS:
    void made(const QHash<QUuid, QImage>& thumbnails);

private:
    using Made = std::pair<QUuid, QImage>;
    QList<QFutureWatcher<Made>*> m_running;
};

} // namespace quorvane
