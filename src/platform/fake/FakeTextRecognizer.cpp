/*
 * One mutex guards the answer, the held flag, the counters and the last image; recognize() records
 * its call, waits while held, and returns the set answer or a stopped result.
 */
#include "platform/fake/FakeTextRecognizer.h"

#include <chrono>

namespace quorvane {

RecognizedText FakeTextRecognizer::recognize(const QImage& image, const std::atomic<bool>& cancel)
{
    std::unique_lock lock(m_mutex);
    ++m_calls;
    m_lastImage = image;
    // Without a hold the lock is kept until the matching decrement, so waitingCalls() does not see
    // this call.
    ++m_waiting;
    // The flag is not a condition of this mutex: look at it every few ms.
    while (m_held && !cancel.load())
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    --m_waiting;
    // A flag set before the call stops it even when nothing is held.
    if (cancel.load()) {
        ++m_cancelled;
        return RecognizedText::stopped();
    }
    // Read after the wait, so an answer set during a hold is returned.
    return m_answer;
}

void FakeTextRecognizer::setAnswer(const RecognizedText& answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void FakeTextRecognizer::hold()
{
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void FakeTextRecognizer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_changed.notify_all();
}

int FakeTextRecognizer::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int FakeTextRecognizer::cancelledCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

int FakeTextRecognizer::waitingCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

QImage FakeTextRecognizer::lastImage() const
{
    std::lock_guard lock(m_mutex);
    return m_lastImage;
}

} // namespace quorvane
