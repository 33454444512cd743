#include "platform/GnomeAnimationsSetting.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace quorvane {

std::optional<bool> GnomeAnimationsSetting::parse(const QByteArray& output)
{
    const QByteArray value = output.trimmed();
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
}

void GnomeAnimationsSetting::ask(QObject* context, Answer done, const QString& program, int timeoutMs)
{
    // Whichever of the ends comes first answers; the others find it done.
    auto once = std::make_shared<Answer>(std::move(done));
    auto answer = [once](std::optional<bool> value) {
        if (Answer f = std::exchange(*once, nullptr))
            f(value);
    };
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        QTimer::singleShot(0, context, [answer] { answer(std::nullopt); });
        return;
    }
    // Owned by the context, so that a context that goes takes a program
    // still running with it, and with it every answer.
    auto* process = new QProcess(context);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int exitCode, QProcess::ExitStatus status) {
                         // A missing schema ends with an error status and a message.
                         answer(status == QProcess::NormalExit && exitCode == 0
                                    ? parse(process->readAllStandardOutput())
                                    : std::nullopt);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        answer(std::nullopt);
        process->deleteLater();
    });
    QTimer::singleShot(timeoutMs, process, [process, answer] {
        answer(std::nullopt);
        process->disconnect();
        process->kill();
        // Reaped before it goes, so no zombie is left behind.
        process->waitForFinished(500);
        process->deleteLater();
    });
    process->start(path, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                          QStringLiteral("enable-animations")});
}

} // namespace quorvane
