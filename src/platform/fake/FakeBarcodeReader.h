/*
 * Hands back preset payloads whatever the image holds, noting its size and counting calls; a mutex
 * and an atomic counter let decode run on another thread than the test's.
 */
#pragma once

#include "platform/BarcodeReader.h"

#include <atomic>
#include <mutex>

namespace quorvane {

// A barcode reader for tests: answers the payloads the test set.
class FakeBarcodeReader : public BarcodeReader {
public:
    QStringList decode(const QImage& image) override
    {
        // Counted before the lock is taken, so calls() may rise before lastSize() shows that
        // image.
        ++m_calls;
        std::lock_guard lock(m_mutex);
        m_lastSize = image.size();
        return m_payloads;
    }

    void setPayloads(const QStringList& payloads)
    {
        std::lock_guard lock(m_mutex);
        m_payloads = payloads;
    }
    int calls() const { return m_calls; }
    QSize lastSize() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastSize;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_payloads;
    QSize m_lastSize;
    std::atomic<int> m_calls{0};
};

} // namespace quorvane
