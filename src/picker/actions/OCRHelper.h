#pragma once

#include "store/ClipboardItem.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class QThreadPool;

namespace quorvane {

class ActionResults;
class TextRecognizer;

// The outcome of one reading of an image's text.
struct OCRResult {
    enum class Kind { text, failed, noText, unreadableImage };
    Kind kind = Kind::noText;
    QString value; // the text (never empty), or the failure for the log ("timeout" when the watchdog fired)

    static OCRResult text(QString s) { return {Kind::text, std::move(s)}; }
    static OCRResult failed(QString message) { return {Kind::failed, std::move(message)}; }
    static OCRResult noText() { return {Kind::noText, {}}; }
    static OCRResult unreadableImage() { return {Kind::unreadableImage, {}}; }
    bool operator==(const OCRResult&) const = default;
};

// Reads the text out of an image item and delivers it as a new text item.
//
// The engine works on a worker thread; everything else (the set of items
// being read, the once-only completion, the notifications, the result)
// happens on the main thread. A watchdog ends a reading that takes too
// long: the user is told at once and the engine is asked to stop, so a
// stuck reading does not keep a thread busy.
class OCRHelper : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int watchdogMs = 20000;
    };

    OCRHelper(TextRecognizer& engine, ActionResults& results, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    // Asks the readings still running to stop and waits for them.
    ~OCRHelper() override;

    void setTimings(const Timings& timings) { m_timings = timings; }

    static QString readingLabel() { return QStringLiteral("Reading text\u2026"); }

    // The "Extract Text" action: the row shows "Reading text…" while the
    // engine works; the text becomes a new item, or the user reads why not.
    // A second request for an item still being read is ignored.
    void runExtractTextAction(const ClipboardItem& item);

    // One reading. `completion` runs exactly once on the main thread: before
    // this returns when the item has no usable picture, later otherwise.
    void extractText(const ClipboardItem& item, std::function<void(const OCRResult&)> completion);

    bool isInFlight(const QUuid& itemId) const { return m_inFlight.contains(itemId); }

    // The picture as the engine reads it best: grey, dark text on a light
    // ground (a mostly dark picture is inverted), and a small picture
    // enlarged twice so that its letters have pixels enough.
    static QImage prepareForReading(const QImage& image);
    // Pictures with both sides under this many pixels are enlarged.
    static constexpr int smallSide = 1000;

private:
    struct EngineOutcome;
    struct Reading;
    void complete(const std::shared_ptr<Reading>& reading, const OCRResult& result, const QString& engine);

    TextRecognizer& m_engine;
    ActionResults& m_results;
    QThreadPool* m_pool;
    Timings m_timings;
    QSet<QUuid> m_inFlight;
    QList<std::weak_ptr<Reading>> m_running;
};

} // namespace quorvane
