/*
 * Runs a child process and reports its outcome through a callback, and looks up executables. Each
 * run has its own shared state, held by the signal handlers and the returned cancel function. The
 * handlers fill in the result, and whichever comes first of exit, failed start or deadline hands
 * it over. They depend on Qt's event loop running in this object's thread.
 */
#include "platform/process/QtProcessRunner.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace quorvane {

QtProcessRunner::QtProcessRunner(QObject* parent) : QObject(parent) {}

ProcessRunner::Cancel QtProcessRunner::run(const QString& program, const QStringList& arguments,
                                           const QByteArray& input, int timeoutMs,
                                           std::function<void(ProcessResult)> done)
{
    struct State {
        QPointer<QProcess> process;
        ProcessResult result;
        bool done = false;
        QTimer deadline;
    };
    auto state = std::make_shared<State>();
    auto* process = new QProcess(this);
    state->process = process;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::SeparateChannels);

    // The flag is set before the callback, so cancelling from inside it does nothing. Deletion is
    // deferred because this can run within one of the process's own signals.
    auto finish = [state, done] {
        if (state->done)
            return;
        state->done = true;
        state->deadline.stop();
        if (state->process) {
            state->process->disconnect();
            state->process->deleteLater();
        }
        done(state->result);
    };
    // Disconnecting comes first: the wait below would otherwise deliver the finished signal and
    // report an ordinary exit.
    auto kill = [state] {
        if (!state->process)
            return;
        state->process->disconnect();
        state->process->kill();
        // Reaped before it goes, so no zombie is left behind.
        state->process->waitForFinished(1000);
    };
    connect(process, &QProcess::readyReadStandardOutput, process, [state] {
        // The size is checked before appending, so the last chunk may pass the limit. Later output
        // is still read, then dropped, to keep the process's buffer from growing.
        if (state->result.standardOutput.size() < maxOutputBytes)
            state->result.standardOutput += state->process->readAllStandardOutput();
        else
            state->process->readAllStandardOutput();
    });
    connect(process, &QProcess::readyReadStandardError, process, [state] {
        const QByteArray chunk = state->process->readAllStandardError();
        if (state->result.standardError.size() < 64 * 1024)
            state->result.standardError += chunk;
    });
    connect(process, &QProcess::started, process, [state, input] {
        state->result.started = true;
        state->process->write(input);
        state->process->closeWriteChannel();
    });
    connect(process, &QProcess::errorOccurred, process, [state, finish](QProcess::ProcessError error) {
        // A program that never started emits no finished signal, so the run must end here; after a
        // crash that signal still comes.
        if (error == QProcess::FailedToStart) {
            state->result.started = false;
            state->result.standardError = state->process->errorString().toUtf8();
            finish();
        }
    });
    connect(process, &QProcess::finished, process, [state, finish](int exitCode, QProcess::ExitStatus status) {
        state->result.standardOutput += state->process->readAllStandardOutput();
        state->result.exitCode = exitCode;
        state->result.crashed = status == QProcess::CrashExit;
        finish();
    });
    state->deadline.setSingleShot(true);
    connect(&state->deadline, &QTimer::timeout, process, [state, finish, kill] {
        kill();
        state->result.timedOut = true;
        state->result.crashed = true;
        finish();
    });
    // A time-out of 0 or less becomes 1 ms, not an unlimited run.
    state->deadline.start(qMax(1, timeoutMs));
    process->start(QIODevice::ReadWrite);
    // Cancelling ends the run without calling the callback.
    return [state, kill] {
        if (state->done)
            return;
        state->done = true;
        state->deadline.stop();
        kill();
        if (state->process)
            state->process->deleteLater();
    };
}

QString QtProcessRunner::findProgram(const QString& nameOrPath) const
{
    if (nameOrPath.isEmpty())
        return {};
    // A name with a slash is taken as a path, relative ones from the current directory; a bare
    // name is searched for in PATH.
    if (nameOrPath.contains(QLatin1Char('/'))) {
        const QFileInfo info(nameOrPath);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(nameOrPath);
}

} // namespace quorvane
