/*
 * Turns the picture of a clipboard item into text on a pool thread and reports one outcome on the
 * main thread. The action marks the item as in flight, then extractText starts a watchdog timer,
 * hands loading, preparing and recognizing to the pool, and attaches a watcher. Timer and watcher
 * both end in complete, where the first to arrive wins. While the work runs, the worker uses the
 * Reading only for its atomic cancel flag; the other fields belong to the main thread.
 */
#include "picker/actions/OCRHelper.h"

#include "picker/actions/ActionResults.h"
#include "picker/actions/ItemImageSource.h"
#include "platform/TextRecognizer.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"
#include "ui/AppNotifications.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace quorvane {

// What the worker thread hands back.
struct OCRHelper::EngineOutcome {
    // Stays false when no picture could be loaded, which tells an unreadable image apart from an
    // engine that failed on a good one.
    bool decoded = false;
    RecognizedText text;
};

namespace {

QString ms(const QElapsedTimer& clock) { return QString::number(clock.elapsed()); }

} // namespace

// Shared by the lambdas of the watchdog and the watcher, so a reading that ended early still lives
// until its timer has fired.
struct OCRHelper::Reading {
    std::atomic<bool> cancel{false};
    bool done = false; // main thread only
    QElapsedTimer clock;
    std::function<void(const OCRResult&)> completion;
    QFuture<EngineOutcome> work;
};

OCRHelper::OCRHelper(TextRecognizer& engine, ActionResults& results, QThreadPool* pool, QObject* parent)
    : QObject(parent), m_engine(engine), m_results(results), m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

OCRHelper::~OCRHelper()
{
    // The engine belongs to the caller and may go right after us: every
    // reading stops and ends here.
    QList<std::shared_ptr<Reading>> running;
    for (const std::weak_ptr<Reading>& weak : std::as_const(m_running))
        if (auto reading = weak.lock())
            running.append(reading);
    // All readings are told to stop before the first wait, so they wind down side by side instead
    // of one after another.
    for (const auto& reading : running)
        reading->cancel.store(true);
    for (const auto& reading : running)
        reading->work.waitForFinished();
}

// Touches no member, so the worker can call it without reaching into the helper.
QImage OCRHelper::prepareForReading(const QImage& image)
{
    if (image.isNull())
        return {};
    // Transparent parts count as white, as they show on a light page.
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialized pixels, so the fill has to come before the drawing.
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);

    // 64 bits are needed: a white picture of 4000 by 3000 sums to 3,060,000,000, more than a
    // 32-bit int holds.
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            sum += line[x];
    }
    // The sum over this count is the mean brightness: a mean of 40 is inverted to 215, while one
    // of exactly 128 stays as it is.
    const qint64 pixels = qint64(grey.width()) * grey.height();
    // Light text on a dark ground (a dark theme's window) reads far better
    // turned around.
    if (pixels > 0 && sum / pixels < 128)
        grey.invertPixels();

    // Both sides must be small: 800 by 600 becomes 1600 by 1200, but 1200 by 300 keeps its size.
    if (grey.width() < smallSide && grey.height() < smallSide)
        grey = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return grey;
}

void OCRHelper::runExtractTextAction(const ClipboardItem& item)
{
    const QUuid id = item.id;
    if (m_inFlight.contains(id))
        return;
    // Must come before extractText, which may run the completion before it returns. Inserted
    // afterwards, the id would never be removed and the item would refuse every later request.
    m_inFlight.insert(id);
    Q_EMIT AppNotifications::shared().processing(id, readingLabel());

    extractText(item, [this, id](const OCRResult& result) {
        m_inFlight.remove(id);
        AppNotifications& hub = AppNotifications::shared();
        Q_EMIT hub.processingDone(id);
        switch (result.kind) {
        case OCRResult::Kind::text:
            m_results.insertTextResult(result.value);
            break;
        // A watchdog timeout arrives here too, so the user reads the same words for both.
        case OCRResult::Kind::failed:
            Q_EMIT hub.actionError(QStringLiteral("Couldn't read text \u2014 try again"));
            break;
        case OCRResult::Kind::noText:
            Q_EMIT hub.actionError(QStringLiteral("No text found in image"));
            break;
        case OCRResult::Kind::unreadableImage:
            Q_EMIT hub.actionError(QStringLiteral("Couldn't read this image"));
            break;
        }
    });
}

void OCRHelper::extractText(const ClipboardItem& item, std::function<void(const OCRResult&)> completion)
{
    DiagnosticLogger& log = DiagnosticLogger::shared();
    const std::optional<ItemImageSource> source = ItemImageSource::of(item);
    if (!source) {
        log.log(QStringLiteral("OCR_FAIL"), {{QStringLiteral("reason"), QStringLiteral("unreadable-image")}});
        completion(OCRResult::unreadableImage());
        return;
    }

    auto reading = std::make_shared<Reading>();
    reading->completion = std::move(completion);
    reading->clock.start();
    // Nothing else takes ended readings off the list, so it is pruned whenever a new one starts.
    m_running.removeIf([](const std::weak_ptr<Reading>& weak) { return weak.expired(); });
    m_running.append(reading);

    // The watchdog stops the engine too: a reading nobody waits for any
    // more must not keep a worker thread busy.
    QTimer::singleShot(m_timings.watchdogMs, this, [this, reading] {
        // This also fires for a reading that ended long ago; the flag then has no reader and
        // complete drops the call.
        reading->cancel.store(true);
        complete(reading, OCRResult::failed(QStringLiteral("timeout")), QStringLiteral("watchdog"));
    });

    const QString engine = m_engine.engineName();
    log.log(QStringLiteral("OCR_START"), {{QStringLiteral("engine"), engine}});

    TextRecognizer* recognizer = &m_engine;
    Reading* shared = reading.get(); // kept alive by `reading` until the work has ended
    // The worker gets its own copy of the source and no pointer to the helper, so the caller's
    // item need not outlive this call.
    reading->work = QtConcurrent::run(m_pool, [recognizer, source = *source, shared] {
        EngineOutcome outcome;
        const QImage prepared = prepareForReading(source.load());
        if (prepared.isNull())
            return outcome;
        outcome.decoded = true;
        outcome.text = recognizer->recognize(prepared, shared->cancel);
        return outcome;
    });

    auto* watcher = new QFutureWatcher<EngineOutcome>(this);
    // Connected before setFuture, so that work which ends at once is not missed. The captured
    // reading also keeps the cancel flag alive for the worker.
    connect(watcher, &QFutureWatcher<EngineOutcome>::finished, this, [this, watcher, reading, engine] {
        watcher->deleteLater();
        const EngineOutcome outcome = reading->work.result();
        if (!outcome.decoded) {
            // complete logs nothing for an unreadable image, so it is logged here, unless the
            // watchdog has already closed the reading.
            if (!reading->done)
                DiagnosticLogger::shared().log(QStringLiteral("OCR_FAIL"),
                                               {{QStringLiteral("reason"), QStringLiteral("unreadable-image")}});
            complete(reading, OCRResult::unreadableImage(), engine);
            return;
        }
        switch (outcome.text.status) {
        // The lines "A" and "B" become "A\nB". No lines, or a single empty one, join to an empty
        // text and count as noText.
        case RecognizedText::Status::lines: {
            const QString text = outcome.text.lines.join(QLatin1Char('\n'));
            complete(reading, text.isEmpty() ? OCRResult::noText() : OCRResult::text(text), engine);
            break;
        }
        case RecognizedText::Status::failed:
        case RecognizedText::Status::cancelled:
            complete(reading, OCRResult::failed(outcome.text.error), engine);
            break;
        }
    });
    watcher->setFuture(reading->work);
}

void OCRHelper::complete(const std::shared_ptr<Reading>& reading, const OCRResult& result, const QString& engine)
{
    // Whichever comes second, the engine's answer or the watchdog, is dropped.
    if (reading->done)
        return;
    // Set before the completion runs, so that a second call arriving meanwhile is dropped as well.
    reading->done = true;

    const QString elapsed = ms(reading->clock);
    DiagnosticLogger& log = DiagnosticLogger::shared();
    const QString engineKey = QStringLiteral("engine");
    const QString msKey = QStringLiteral("ms");
    switch (result.kind) {
    case OCRResult::Kind::text:
        log.log(QStringLiteral("OCR_DONE"), {{engineKey, engine},
                                             {QStringLiteral("chars"), QString::number(PerceivedText::length(result.value))},
                                             {msKey, elapsed}});
        break;
    case OCRResult::Kind::failed:
        // The watchdog passes this very word as its failure; the two places must change together.
        if (result.value == QStringLiteral("timeout"))
            log.log(QStringLiteral("OCR_TIMEOUT"), {{msKey, elapsed}});
        else
            log.log(QStringLiteral("OCR_FAIL"), {{engineKey, engine}, {QStringLiteral("error"), result.value}, {msKey, elapsed}});
        break;
    case OCRResult::Kind::noText:
        log.log(QStringLiteral("OCR_EMPTY"), {{engineKey, engine}, {msKey, elapsed}});
        break;
    case OCRResult::Kind::unreadableImage:
        break;
    }
    // Moved out and cleared, so that whatever the callback captured is released after this call,
    // even though the timer may still hold the reading.
    auto completion = std::move(reading->completion);
    reading->completion = nullptr;
    if (completion)
        completion(result);
}

} // namespace quorvane
