#pragma once

#include "platform/ProcessRunner.h"

#include <QObject>

namespace quorvane {

// Runs helper programs with QProcess: no shell, the input written to
// standard input and closed, both outputs collected (each cut at a few
// megabytes). Cancelling, or the deadline passing, kills the program at once.
class QtProcessRunner : public QObject, public ProcessRunner {
    Q_OBJECT
public:
    explicit QtProcessRunner(QObject* parent = nullptr);

    Cancel run(const QString& program, const QStringList& arguments, const QByteArray& input, int timeoutMs,
               std::function<void(ProcessResult)> done) override;
    QString findProgram(const QString& nameOrPath) const override;

    static constexpr qint64 maxOutputBytes = 8 * 1024 * 1024;
};

} // namespace quorvane
