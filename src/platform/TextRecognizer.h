#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>

namespace quorvane {

// What one read of an image's text gave.
struct RecognizedText {
    enum class Status { lines, failed, cancelled };
    Status status = Status::lines;
    QStringList lines; // the text lines, top to bottom; empty when the image holds no text
    QString error;     // why it failed, for the log

    static RecognizedText ofLines(QStringList lines) { return {Status::lines, std::move(lines), {}}; }
    static RecognizedText failure(QString error) { return {Status::failed, {}, std::move(error)}; }
    static RecognizedText stopped() { return {Status::cancelled, {}, QStringLiteral("cancelled")}; }
};

// Reads the text in a picture (optical character recognition).
//
// recognize() does the whole work before it returns, which takes from a
// tenth of a second to many seconds: call it on a worker thread, never on
// the GUI thread. Several calls may run at once on different threads.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The engine's name for the log ("tesseract").
    virtual QString engineName() const = 0;

    // Reads `image` (ready for reading: grey, dark text on light). The
    // engine looks at `cancel` while it works and stops soon after it
    // turns true, answering `cancelled`.
    virtual RecognizedText recognize(const QImage& image, const std::atomic<bool>& cancel) = 0;
};

} // namespace quorvane
