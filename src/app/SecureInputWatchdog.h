#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvane {

class Clock;

// Watches for another program holding the whole keyboard (a password
// prompt, a stuck screen locker): while it does, our grabs hear nothing and
// the gesture silently stops working. Every tick records when such a hold
// began and ended, raises a warning once it has lasted a minute, and notes
// whether our own Ctrl+V grab is still in place.
//
// Time is read from a wall clock: a monotonic one stops while the machine
// sleeps, and the sleep is what the gap rule must see.
//
// While no hold is seen it looks less often: an idle program should rarely
// wake, and a hold that matters lasts a minute, so noticing its start a
// little later only delays a warning that is about a long hold anyway.
class SecureInputWatchdog : public QObject {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds interval{10000};      // while a hold is on
        std::chrono::milliseconds quietInterval{30000}; // while none is seen
        // A longer pause between ticks means the machine slept: time asleep
        // does not count as holding.
        std::chrono::milliseconds sleepGap{30000};
        std::chrono::milliseconds warnAfter{60000};
    };

    struct Probes {
        const Clock* clock = nullptr;               // the system clock when unset
        // Whether another program holds the keyboard now; empty when that
        // cannot be told at the moment, which leaves the hold as it was.
        std::function<std::optional<bool>()> keyboardHeld;
        // Whether our Ctrl+V grab is in place; empty while there is no
        // keyboard monitor to ask.
        std::function<std::optional<bool>()> grabInPlace;
        std::function<bool()> inputControlGranted;
        Timings timings;
    };

    explicit SecureInputWatchdog(Probes probes, QObject* parent = nullptr);

    // Ticks from now on, every interval while a hold is on and every quiet
    // interval otherwise; the first tick comes one quiet interval after the
    // start.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // One look at the keyboard.
    void tick();

    // The one-minute warning is showing.
    bool isWarningActive() const { return m_warningActive; }
    // When the current hold was first seen (reset by a sleep), or none.
    std::optional<QDateTime> heldSince() const { return m_observedSince; }

Q_SIGNALS:
    // The warning started or ended; the tray icon redraws.
    void warningChanged(bool active);

private:
    void checkGrab();
    void pace();

    Probes m_probes;
    QTimer m_timer;
    std::optional<QDateTime> m_observedSince;
    bool m_warningActive = false;
    std::optional<QDateTime> m_lastTick;
    std::optional<bool> m_lastGrabInPlace; // none: not known yet
};

} // namespace quorvane
