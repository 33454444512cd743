/*
 * Runs one background removal from request to result. removeBackground() marks the item busy and
 * starts a worker that loads the picture, asks the segmenter for a mask and applies it with
 * cutOut(). The worker only fills in an Outcome; a watcher brings that back to this object's
 * thread, where finish() clears the busy mark and either inserts the picture or reports an error.
 * Futures stay in m_running so that the destructor can wait for them.
 */
#include "picker/actions/BackgroundRemover.h"

#include "picker/actions/ActionResults.h"
#include "picker/actions/ItemImageSource.h"
#include "platform/ForegroundSegmenter.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

struct BackgroundRemover::Outcome {
    enum class Kind { cutOut, unreadableImage, noForeground, failed };
    // Starts as failed, so success has to be set explicitly.
    Kind kind = Kind::failed;
    QImage image;  // the cut-out
    QString error; // the segmenter's reason, for the log
};

BackgroundRemover::BackgroundRemover(ForegroundSegmenter& segmenter, ActionResults& results, QThreadPool* pool,
                                     QObject* parent)
    : QObject(parent), m_segmenter(segmenter), m_results(results), m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

BackgroundRemover::~BackgroundRemover()
{
    // Workers hold a bare pointer to the segmenter, so none may outlive this call. The wait
    // delivers no events: a result whose watcher has not fired yet is dropped with the watcher, a
    // child of this object.
    for (QFuture<Outcome>& work : m_running)
        work.waitForFinished();
}

QImage BackgroundRemover::cutOut(const QImage& picture, const QImage& mask)
{
    // A null result is how the worker learns that the mask could not be applied.
    if (picture.isNull() || mask.isNull())
        return {};
    QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8);
    if (alpha.size() != picture.size())
        alpha = alpha.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // ARGB32 is not premultiplied, so lowering the alpha below leaves the red, green and blue
    // values correct as they are.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* keep = alpha.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            // The mask scales the transparency already there instead of replacing it: alpha 200
            // under mask 128 becomes 200 * 128 / 255 = 100, and a pixel that was clear stays
            // clear.
            line[x] = qRgba(qRed(px), qGreen(px), qBlue(px), qAlpha(px) * keep[x] / 255);
        }
    }
    out.setDevicePixelRatio(picture.devicePixelRatio());
    return out;
}

void BackgroundRemover::removeBackground(const ClipboardItem& item)
{
    const std::optional<ItemImageSource> source = ItemImageSource::of(item);
    // An item without a picture ends here, before the busy mark is set, so there is no mark to
    // clear.
    if (!source) {
        DiagnosticLogger::shared().log(
            QStringLiteral("ERROR"), {{QStringLiteral("context"), QStringLiteral("Remove background \u2014 no image available")}});
        Q_EMIT AppNotifications::shared().actionError(unreadableImageMessage());
        return;
    }

    const QUuid id = item.id;
    Q_EMIT AppNotifications::shared().processing(id, QString());

    ForegroundSegmenter* segmenter = &m_segmenter;
    // The job captures its own copy of the source and neither this object nor the item, so the
    // caller's item may go as soon as removeBackground() returns.
    QFuture<Outcome> work = QtConcurrent::run(m_pool, [segmenter, source = *source] {
        Outcome outcome;
        const QImage picture = source.load();
        if (picture.isNull()) {
            outcome.kind = Outcome::Kind::unreadableImage;
            return outcome;
        }
        const ForegroundMask mask = segmenter->segment(picture);
        switch (mask.status) {
        case ForegroundMask::Status::found:
            outcome.image = cutOut(picture, mask.mask);
            if (outcome.image.isNull()) {
                outcome.kind = Outcome::Kind::failed;
                outcome.error = QStringLiteral("the mask could not be applied");
            } else {
                outcome.kind = Outcome::Kind::cutOut;
            }
            break;
        case ForegroundMask::Status::noForeground:
            outcome.kind = Outcome::Kind::noForeground;
            break;
        case ForegroundMask::Status::failed:
            outcome.kind = Outcome::Kind::failed;
            outcome.error = mask.error;
            break;
        }
        return outcome;
    });
    // Finished futures are cleared out at each new start, which keeps the list from growing with
    // every removal.
    m_running.removeIf([](const QFuture<Outcome>& f) { return f.isFinished(); });
    m_running.append(work);

    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, id] {
        // deleteLater() waits for the event loop, so the watcher is still there when its result is
        // read on the next line.
        watcher->deleteLater();
        finish(id, watcher->result());
    });
    // Set after the connection, so that even a job that is already done reports its end.
    watcher->setFuture(work);
}

void BackgroundRemover::finish(const QUuid& sourceId, const Outcome& outcome)
{
    AppNotifications& hub = AppNotifications::shared();
    // The busy mark goes first, on every path, before the result or the
    // message.
    Q_EMIT hub.processingDone(sourceId);
    switch (outcome.kind) {
    case Outcome::Kind::cutOut:
        // Through the store's insert, which keeps the history to its
        // maximum, and onto the clipboard; then confirmed.
        m_results.insertImageResult(outcome.image);
        break;
    case Outcome::Kind::unreadableImage:
        Q_EMIT hub.actionError(unreadableImageMessage());
        break;
    case Outcome::Kind::noForeground:
        Q_EMIT hub.actionError(noForegroundMessage());
        break;
    case Outcome::Kind::failed:
        DiagnosticLogger::shared().logError(QStringLiteral("Remove background failed"), outcome.error);
        Q_EMIT hub.actionError(failedMessage());
        break;
    }
}

} // namespace quorvane
