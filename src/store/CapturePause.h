#pragma once

#include "store/OneShotTimer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

class Clock;

// The user's pause of capture: until when, and the timer that ends it. A
// pause that starts or ends leaves what is on the clipboard at that moment
// uncaptured; `skipCurrent` marks it as seen.
class CapturePause : public QObject {
    Q_OBJECT
public:
    CapturePause(const Clock& clock, std::function<void()> skipCurrent, QObject* parent = nullptr);

    // Its end, distantFuture() for a pause until resumed, none while capture runs.
    std::optional<QDateTime> until() const { return m_until; }
    void setUntil(const std::optional<QDateTime>& until);
    bool isActive() const;
    static QDateTime distantFuture();

    // For `seconds` (0 or less ends it on the next turn of the event loop),
    // or until resumed when none; replaces a running pause.
    void pause(std::optional<double> seconds);
    // Ends a pause by hand.
    void resume();

Q_SIGNALS:
    void changed();
    // A short notice for the user (the pause ended on its own).
    void noticeRequested(const QString& text);

private:
    void resumeWhenDue();

    const Clock& m_clock;
    std::function<void()> m_skipCurrent;
    std::optional<QDateTime> m_until;
    OneShotTimer m_timer;
};

} // namespace quorvane
