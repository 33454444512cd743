#pragma once

#include <QString>
#include <QTemporaryDir>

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

// Pumps the Qt event loop until pred() holds or timeoutMs passes.
template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs = 60000);

// Runs the event loop until a precise timer of `ms`, started now, has fired.
// Qt fires timers in the order they come due, so every timer due sooner has
// fired by then too, however late a busy machine runs them: the way to show
// that something a timer would do did not happen.
bool waitPastTimers(int ms);

} // namespace quorvane::test

#include "TestEnvironment_impl.h"
