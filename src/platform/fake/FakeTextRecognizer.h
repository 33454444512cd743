#pragma once

#include "platform/TextRecognizer.h"

#include <QImage>
#include <condition_variable>
#include <mutex>

namespace quorvane {

// A text recognizer for tests: answers what the test set, counts its calls
// and keeps the image it was given. When held, a call waits until the test
// releases it or the caller cancels it, so that work in flight, the
// watchdog and a cancelled engine can be seen.
class FakeTextRecognizer : public TextRecognizer {
public:
    QString engineName() const override { return QStringLiteral("fake"); }
    RecognizedText recognize(const QImage& image, const std::atomic<bool>& cancel) override;

    void setAnswer(const RecognizedText& answer);
    // Calls from now on wait for release() or their cancel flag.
    void hold();
    void release();

    int calls() const;
    // Calls that ended because their caller cancelled them.
    int cancelledCalls() const;
    // Calls waiting in hold().
    int waitingCalls() const;
    QImage lastImage() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    RecognizedText m_answer = RecognizedText::ofLines({});
    bool m_held = false;
    int m_calls = 0;
    int m_cancelled = 0;
    int m_waiting = 0;
    QImage m_lastImage;
};

} // namespace quorvane
