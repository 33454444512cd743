#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvane {

// Makes and keeps the small pictures of board asset files that the panel's
// rows show: a picture file decoded at the thumbnail's size, the first page
// of a PDF. Decoding runs on worker threads, never on the GUI thread; the
// pictures are kept in a cache of 200 under the board's id and the file's
// name, so a row built later shows a picture at once. Files that cannot be
// decoded (HEIC among them, which no reader here understands) give none and
// the row keeps its placeholder; nothing is cached for them.
//
// Requests and answers belong to the main thread.
class BoardAssetThumbnail : public QObject {
    Q_OBJECT
public:
    static constexpr int thumbnailPixelSize = 72; // edge of the square asked for, in logical pixels
    static constexpr int cacheLimit = 200;

    explicit BoardAssetThumbnail(QObject* parent = nullptr);
    ~BoardAssetThumbnail() override;
    static BoardAssetThumbnail& shared();

    // The key of a file: the board's id in upper case, "/", the file name.
    static QString key(const QUuid& boardId, const QString& filename);
    // The cached picture, without asking for one.
    std::optional<QImage> cached(const QString& key) const;
    int cachedCount() const { return m_cache.size(); }

    using Completion = std::function<void(const QImage& thumbnail)>; // null: none
    // Calls `completion` exactly once with the thumbnail of `path`: before
    // returning when the answer is known (cached, or no such file), else
    // later on the main thread, unless `context` is gone by then. Two
    // requests for one key while it is being made share the one decoding.
    // `scale` is the screen's device pixel ratio (2 when unknown).
    void generateThumbnail(const QString& path, const QUuid& boardId, const QString& filename, qreal scale,
                           QObject* context, Completion completion);

    // Decodes one file into a picture whose longer side is at most
    // `pixels`; a null picture and the reason when it cannot. Any thread.
    static QImage render(const QString& path, int pixels, QString* error = nullptr);

    // Waits until no decoding is running (tests, shut-down).
    void waitForIdle();

Q_SIGNALS:
    // A thumbnail came in and is in the cache.
    void thumbnailReady(const QString& key);

private:
    struct Waiter {
        QPointer<QObject> context;
        bool hadContext = false;
        Completion completion;
    };
    void finish(const QString& key, const QString& filename, const QImage& image, const QString& error);

    QCache<QString, QImage> m_cache;
    QHash<QString, QList<Waiter>> m_waiting;
    QThreadPool m_pool;
};

} // namespace quorvane
