#pragma once

// The real program, started as the user starts it and ended by its id in
// the destructor (SIGTERM, as a desktop ends it at log-out), also when a
// test fails.
#include "ProgramFiles.h"

#include <QProcess>

#include <signal.h>

namespace quorvane::test {

class ProgramUnderTest {
public:
    enum class User {
        pastSetUp,  // past the first-run window: nothing else takes the focus
        firstStart, // as on the very first start: the first-run window shows
    };

    explicit ProgramUnderTest(User user = User::pastSetUp)
    {
        if (user == User::pastSetUp)
            markSetUpFinished();
        m_proc.setProcessChannelMode(QProcess::ForwardedChannels);
        m_proc.start(programBinary(), {});
        m_proc.waitForStarted(5000);
    }
    ~ProgramUnderTest() { stop(); }
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_proc.processId()), SIGTERM);
        if (!m_proc.waitForFinished(60000)) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
    qint64 pid() const { return m_proc.processId(); }
    QProcess& process() { return m_proc; }

private:
    QProcess m_proc;
};

} // namespace quorvane::test
