#pragma once

#include "platform/ProcessRunner.h"

#include <QHash>
#include <QTimer>
#include <memory>
#include <vector>

namespace quorvane {

// A process runner for tests: `handler` decides each run's result (it may
// hold a run by returning none; the test finishes it later with finish()),
// and every run is recorded with its arguments, input and whether it was
// killed.
class FakeProcessRunner : public ProcessRunner {
public:
    struct Run {
        QString program;
        QStringList arguments;
        QByteArray input;
        int timeoutMs = 0;
        std::function<void(ProcessResult)> done;
        bool killed = false;
        bool finished = false;
    };

    Cancel run(const QString& program, const QStringList& arguments, const QByteArray& input, int timeoutMs,
               std::function<void(ProcessResult)> done) override
    {
        auto r = std::make_shared<Run>(Run{program, arguments, input, timeoutMs, std::move(done), false, false});
        runs.push_back(r);
        if (handler) {
            if (const std::optional<ProcessResult> result = handler(*r))
                QTimer::singleShot(0, [r, result] { finish(*r, *result); });
        }
        return [r] {
            if (!r->finished)
                r->killed = true;
        };
    }

    QString findProgram(const QString& nameOrPath) const override { return programs.value(nameOrPath); }

    static void finish(Run& r, const ProcessResult& result)
    {
        if (r.killed || r.finished)
            return;
        r.finished = true;
        r.done(result);
    }
    static ProcessResult output(const QByteArray& out)
    {
        ProcessResult result;
        result.started = true;
        result.exitCode = 0;
        result.standardOutput = out;
        return result;
    }

    std::function<std::optional<ProcessResult>(const Run&)> handler;
    QHash<QString, QString> programs; // what findProgram() finds
    std::vector<std::shared_ptr<Run>> runs;
};

} // namespace quorvane
