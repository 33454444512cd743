#pragma once

#include <QDateTime>

namespace quorvane {

// The time a rule depends on; tests put in a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // The wall-clock time, for what is stored and shown.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that only goes forward, whatever the user or
    // the network does to the wall clock; only differences mean anything.
    // Intervals between two events are measured on it.
    virtual qint64 monotonicMs() const = 0;

    static Clock& system();
};

// Moved by the test: advance() moves both clocks, set() only the wall
// clock, as when the system time is changed.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::currentDateTimeUtc()) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_monotonicMs; }
    void set(const QDateTime& t) { m_now = t; }
    void advance(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_monotonicMs += ms;
    }

private:
    QDateTime m_now;
    qint64 m_monotonicMs = 0;
};

} // namespace quorvane
