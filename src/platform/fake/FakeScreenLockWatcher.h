#pragma once

#include "platform/ScreenLockWatcher.h"

namespace quorvane {

// Locks made by the test; reported only once started with a source.
class FakeScreenLockWatcher : public ScreenLockWatcher {
    Q_OBJECT
public:
    explicit FakeScreenLockWatcher(QStringList sources = {QStringLiteral("fake")}, QObject* parent = nullptr)
        : ScreenLockWatcher(parent), m_sources(std::move(sources))
    {
    }

    bool start() override
    {
        ++m_starts;
        m_started = true;
        return !m_sources.isEmpty();
    }
    QStringList watchedSources() const override { return m_started ? m_sources : QStringList(); }

    void setSources(QStringList sources) { m_sources = std::move(sources); }
    int startCount() const { return m_starts; }
    // False when nothing was listening.
    bool lock()
    {
        if (!m_started || m_sources.isEmpty())
            return false;
        Q_EMIT screenLocked();
        return true;
    }

private:
    QStringList m_sources;
    bool m_started = false;
    int m_starts = 0;
};

} // namespace quorvane
