#pragma once

#include <QString>
#include <QTemporaryDir>

#include <source_location>

#include <optional>

namespace quorvane::test {

// Points HOME and the XDG folders of this process at a private temporary
// folder, so that no test reads or writes a real user's files and test
// programs can run in parallel.
class SandboxedHome {
public:
    SandboxedHome();
    QString root() const { return m_dir.path(); }
    QString dataHome() const;
    QString configHome() const;
    QString runtimeDir() const;

private:
    QTemporaryDir m_dir;
};

// Everything the diagnostic log holds so far, after waiting for the events
// still on their way to the file.
QString loggedText();

// How long a test waits for what must come. Only a fault, or a machine
// stalled that long, runs it out; a condition that comes ends the wait at
// once, so it costs nothing to be generous: loaded two-core runs have held
// a whole test program still for tens of seconds.
constexpr int patienceMs = 60000;

// Pumps the Qt event loop until pred() holds or timeoutMs passes. A long
// wait that runs out says where on standard error: a test that passes all
// the same has spent its patience on a condition that never comes, and a
// run's time with it.
template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs = patienceMs, std::source_location where = std::source_location::current());

// Runs the event loop until a precise timer of `ms`, started now, has fired.
// Qt fires timers in the order they come due, so every timer due sooner has
// fired by then too, however late a busy machine runs them, and everything
// posted to this thread before has been delivered: the way to show that
// something a timer would do did not happen. A coarse timer (QTimer's
// default above 20 ms) may come up to 5% late: wait past that too.
bool waitPastTimers(int ms);

// Runs the event loop until a precise timer of `ms`, started now, fires, and
// returns what probe() gives at that very moment: every timer due sooner has
// fired then and none due later has, however late a busy machine runs them.
// Shows the state between two precise timers of the code.
template <typename Probe>
auto probeWhenTimerFires(int ms, Probe probe) -> std::optional<decltype(probe())>;

// Runs the event loop until everything posted to this thread so far (queued
// calls, results another thread has already handed over) has been
// delivered, in the order posted.
bool waitPastPostedEvents();

} // namespace quorvane::test

#include "TestEnvironment_impl.h"
