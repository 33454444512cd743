#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorvane {

// How a helper program ended.
struct ProcessResult {
    bool started = false; // false: the program could not be started
    bool crashed = false;
    bool timedOut = false; // killed at its deadline
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs helper programs (the translation engine) with an argument list,
// never through a shell, feeding `input` to their standard input. Answers
// on the main thread, once, unless cancelled; cancelling kills the program.
class ProcessRunner {
public:
    using Cancel = std::function<void()>;
    virtual ~ProcessRunner() = default;

    // A program still running `timeoutMs` after it started is killed and
    // answers with `timedOut`: a helper that hangs never holds its caller.
    virtual Cancel run(const QString& program, const QStringList& arguments, const QByteArray& input, int timeoutMs,
                       std::function<void(ProcessResult)> done) = 0;
    // The full path of a program found on PATH (or the path itself when it
    // names an executable file); empty when there is none.
    virtual QString findProgram(const QString& nameOrPath) const = 0;
};

} // namespace quorvane
