#pragma once

#include "platform/ForegroundSegmenter.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace quorvane {

// A subject finder for tests: answers what the test set, by default a mask
// over the picture's middle half.
class FakeForegroundSegmenter : public ForegroundSegmenter {
public:
    ForegroundMask segment(const QImage& image) override
    {
        ++m_calls;
        std::function<ForegroundMask(const QImage&)> answer;
        {
            std::lock_guard lock(m_mutex);
            m_lastSize = image.size();
            answer = m_answer;
        }
        return answer ? answer(image) : middleHalf(image.size());
    }

    void setAnswer(std::function<ForegroundMask(const QImage&)> answer)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }
    void setAnswer(const ForegroundMask& fixed)
    {
        setAnswer([fixed](const QImage&) { return fixed; });
    }

    int calls() const { return m_calls; }
    QSize lastSize() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastSize;
    }

    // The middle half of a picture of `size` marked as subject.
    static ForegroundMask middleHalf(const QSize& size)
    {
        QImage mask(size, QImage::Format_Grayscale8);
        mask.fill(0);
        for (int y = size.height() / 4; y < size.height() * 3 / 4; ++y)
            for (int x = size.width() / 4; x < size.width() * 3 / 4; ++x)
                mask.scanLine(y)[x] = 255;
        return ForegroundMask::of(mask);
    }

private:
    mutable std::mutex m_mutex;
    std::function<ForegroundMask(const QImage&)> m_answer;
    QSize m_lastSize;
    std::atomic<int> m_calls{0};
};

} // namespace quorvane
