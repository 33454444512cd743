#pragma once

#include "platform/PointerWatcher.h"

namespace quorvane {

// Presses made by the test; delivered only while watching.
class FakePointerWatcher : public PointerWatcher {
    Q_OBJECT
public:
    using PointerWatcher::PointerWatcher;

    bool start() override;
    void stop() override { m_watching = false; }
    bool isWatching() const override { return m_watching; }

    void setAvailable(bool available) { m_available = available; }
    int startCount() const { return m_starts; }
    // False when nothing was watching.
    bool press(int button, QPoint globalPos, quint64 serverTime = 0);

private:
    bool m_available = true;
    bool m_watching = false;
    int m_starts = 0;
};

} // namespace quorvane
