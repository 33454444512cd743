#pragma once

#include <QObject>
#include <QStringList>

namespace quorvane {

// Tells the application that the user's screen was locked, so that what is
// on the clipboard does not sit there for whoever walks up to the desk.
class ScreenLockWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts listening; false when no source of lock reports could be
    // watched (no bus to listen on, for one). Calling it again changes
    // nothing.
    virtual bool start() = 0;
    // Short names of the sources being listened to, for the log.
    virtual QStringList watchedSources() const = 0;

Q_SIGNALS:
    // Once per lock, however many sources report it.
    void screenLocked();
};

} // namespace quorvane
