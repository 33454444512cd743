#pragma once

#include "platform/TextRecognizer.h"

namespace quorvane {

// Text recognition with Tesseract 5 and its English model
// (tesseract-ocr-eng), through the LSTM engine with automatic page layout.
//
// Each call runs an engine of its own, so calls on several threads never
// share one. A request to cancel reaches the engine itself through its
// progress monitor: the recognition stops between words.
class TesseractTextRecognizer : public TextRecognizer {
public:
    // `language`: the trained data to load; `dataPath`: its folder, empty
    // for the installed default.
    explicit TesseractTextRecognizer(QString language = QStringLiteral("eng"), QString dataPath = {});

    QString engineName() const override { return QStringLiteral("tesseract"); }
    RecognizedText recognize(const QImage& image, const std::atomic<bool>& cancel) override;

private:
    QString m_language;
    QString m_dataPath;
};

} // namespace quorvane
