#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace quorvane::test {

// A server or bus a test starts ends with the test, also when the test
// crashes before its clean-up: left running, it keeps the test runner's
// output open and the runner waits for it for good.
inline void endWithTheTest() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

inline void endWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { endWithTheTest(); });
}

} // namespace quorvane::test
