/*
 * Turns a board file into a small picture and hands it to whoever asked. A request is answered on
 * the spot from the cache, or with a null picture when the path is no file; otherwise it joins the
 * waiters for its key, and the first of them starts a decode on the pool. The worker touches no
 * members: it posts its result back to the object's thread, where the cache is filled, the signal
 * sent and the waiters called. The cache and the waiter table therefore need no lock, as long as
 * requests come from that thread too.
 */
#include "boards/BoardAssetThumbnail.h"

#include "platform/ScaledImageRead.h"
#include "store/DiagnosticLogger.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QRunnable>

#include <cmath>

namespace quorvane {

namespace {

// Judges by content, so the file's extension plays no part. A file shorter than five bytes
// compares unequal and goes the picture way.
bool looksLikePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(5) == QByteArrayLiteral("%PDF-");
}

// Shrinks to the limit but never enlarges. With a limit of 144, a page of 612 x 792 gets the
// factor 144/792 and becomes 111 x 144. The floor of 1 keeps long strips alive: 10000 x 10 would
// otherwise round to a height of 0.
QSize fitted(const QSizeF& size, int pixels)
{
    if (size.isEmpty())
        return {};
    const qreal factor = std::min<qreal>(1.0, pixels / std::max(size.width(), size.height()));
    return QSize(std::max(1, int(std::lround(size.width() * factor))),
                 std::max(1, int(std::lround(size.height() * factor))));
}

QImage renderPdf(const QString& path, int pixels, QString* error)
{
    QPdfDocument document;
    document.load(path);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        if (error)
            *error = QStringLiteral("The PDF could not be opened");
        return {};
    }
    const QSize size = fitted(document.pagePointSize(0), pixels);
    QImage page = document.render(0, size);
    if (page.isNull()) {
        if (error)
            *error = QStringLiteral("The PDF's first page could not be drawn");
        return {};
    }
    // Pages are drawn on transparency; paper is white.
    QImage paper(page.size(), QImage::Format_ARGB32_Premultiplied);
    paper.fill(Qt::white);
    {
        // The inner block ends the painter before the image it paints on is returned.
        QPainter painter(&paper);
        painter.drawImage(0, 0, page);
    }
    return paper;
}

QImage renderPicture(const QString& path, int pixels, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!reader.canRead()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    // Orientation swaps the sides; the scaled size is asked for before the
    // picture is turned.
    QImage image = readScaled(reader, size.isValid() ? fitted(size, pixels) : QSize());
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    // Without a size known beforehand no target size could be given, so the limit is applied to
    // the decoded picture instead.
    if (!size.isValid() && std::max(image.width(), image.height()) > pixels)
        image = scaledSmoothly(image, fitted(image.size(), pixels), Qt::KeepAspectRatio);
    return image;
}

} // namespace

BoardAssetThumbnail::BoardAssetThumbnail(QObject* parent)
    : QObject(parent)
{
    // Every picture is inserted at cost 1, so the maximum cost is a number of pictures, not of
    // bytes.
    m_cache.setMaxCost(cacheLimit);
    // Two decoders at a time: enough for a screenful of rows, and a board of
    // large pictures never takes every core.
    m_pool.setMaxThreadCount(2);
}

BoardAssetThumbnail::~BoardAssetThumbnail()
{
    // Workers post to this object, so none may still run while its members are destroyed.
    m_pool.waitForDone();
}

BoardAssetThumbnail& BoardAssetThumbnail::shared()
{
    // Never deleted, so the destructor's wait does not run for this instance; waitForIdle() does
    // that job at shut-down.
    static BoardAssetThumbnail* instance = new BoardAssetThumbnail;
    return *instance;
}

QString BoardAssetThumbnail::key(const QUuid& boardId, const QString& filename)
{
    return boardId.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('/') + filename;
}

std::optional<QImage> BoardAssetThumbnail::cached(const QString& key) const
{
    if (const QImage* image = m_cache.object(key))
        return *image;
    return std::nullopt;
}

QImage BoardAssetThumbnail::render(const QString& path, int pixels, QString* error)
{
    if (looksLikePdf(path))
        return renderPdf(path, pixels, error);
    return renderPicture(path, pixels, error);
}

void BoardAssetThumbnail::generateThumbnail(const QString& path, const QUuid& boardId, const QString& filename,
                                            qreal scale, QObject* context, Completion completion)
{
    const QString cacheKey = key(boardId, filename);
    if (const QImage* image = m_cache.object(cacheKey)) {
        completion(*image);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        completion(QImage());
        return;
    }
    // Must be read before the append, because operator[] creates the entry. An entry in m_waiting
    // is itself the mark that a decode is under way.
    const bool running = m_waiting.contains(cacheKey);
    // A cleared QPointer looks the same as one never set; the flag tells a context that has died
    // from a request made without one.
    m_waiting[cacheKey].append({context, context != nullptr, std::move(completion)});
    if (running)
        return;

    // Rounded up so a fractional scale never falls short: 1.25 gives 90 pixels, 1.1 gives 80 from
    // 79.2. A scale of zero or less counts as 2, giving 144.
    const int pixels = int(std::ceil(thumbnailPixelSize * (scale > 0 ? scale : 2.0)));
    QPointer<BoardAssetThumbnail> self(this);
    m_pool.start([self, path, pixels, cacheKey, filename] {
        QString error;
        QImage image = render(path, pixels, &error);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, cacheKey, filename, image = std::move(image), error] {
                if (self)
                    self->finish(cacheKey, filename, image, error);
            },
            Qt::QueuedConnection);
    });
}

void BoardAssetThumbnail::finish(const QString& key, const QString& filename, const QImage& image,
                                 const QString& error)
{
    if (!image.isNull()) {
        // The cache owns the new QImage and drops the least recently used ones when full. It is
        // filled before the signal, so a slot that calls cached() finds the picture.
        m_cache.insert(key, new QImage(image), 1);
        Q_EMIT thumbnailReady(key);
    } else {
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_THUMB_FAILED"),
                                       {{QStringLiteral("filename"), filename},
                                        {QStringLiteral("error"),
                                         error.isEmpty() ? QStringLiteral("unknown") : error}});
    }
    // The list is taken out before any completion runs: one that asks for the same key again after
    // a failure starts a fresh decode instead of growing the list being walked.
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter& waiter : waiters) {
        if (waiter.hadContext && !waiter.context)
            continue;
        waiter.completion(image);
    }
}

void BoardAssetThumbnail::waitForIdle()
{
    // Covers the decoding only. Results are queued to the object's thread, so completions still
    // need its event loop to run afterwards.
    m_pool.waitForDone();
}

} // namespace quorvane
