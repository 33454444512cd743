#include "platform/tesseract/TesseractTextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <memory>

#include <omp.h>

namespace quorvane {

namespace {

// Asked by the engine between words; true stops it.
bool cancelRequested(void* flag, int /*words*/)
{
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_acquire);
}

QString takeText(char* text)
{
    const QString result = QString::fromUtf8(text);
    delete[] text;
    return result;
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QString language, QString dataPath)
    : m_language(std::move(language)), m_dataPath(std::move(dataPath))
{
}

RecognizedText TesseractTextRecognizer::recognize(const QImage& source, const std::atomic<bool>& cancel)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return RecognizedText::failure(QStringLiteral("empty image"));
    if (cancel.load())
        return RecognizedText::stopped();

    // The engine's OpenMP threads spin while they wait for one another;
    // on a busy machine they then take several times as long as one thread
    // would. No parallel region may start more than the calling thread.
    // (OMP_THREAD_LIMIT would do the same, but the runtime reads it once,
    // when the library is loaded.)
    omp_set_max_active_levels(0);

    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray dataPath = m_dataPath.toLocal8Bit();
    const QByteArray language = m_language.toLatin1();
    if (api->Init(m_dataPath.isEmpty() ? nullptr : dataPath.constData(), language.constData(),
                  tesseract::OEM_LSTM_ONLY)
        != 0)
        return RecognizedText::failure(QStringLiteral("no trained data for \"%1\"").arg(m_language));
    // Without these the engine reports its guesses about the picture on
    // standard error.
    api->SetVariable("debug_file", "/dev/null");
    api->SetPageSegMode(tesseract::PSM_AUTO);
    api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    api->SetSourceResolution(300);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelRequested;
    monitor.cancel_this = const_cast<std::atomic<bool>*>(&cancel);
    const int status = api->Recognize(&monitor);
    if (cancel.load())
        return RecognizedText::stopped();
    if (status != 0)
        return RecognizedText::failure(QStringLiteral("recognition failed (%1)").arg(status));

    QStringList lines;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            char* text = it->GetUTF8Text(tesseract::RIL_TEXTLINE);
            if (!text)
                continue;
            const QString line = takeText(text).trimmed();
            if (!line.isEmpty())
                lines.append(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api->End();
    return RecognizedText::ofLines(lines);
}

} // namespace quorvane
