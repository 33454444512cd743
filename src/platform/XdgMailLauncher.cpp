/*
 * Runs the mail tool as a child process and turns its exit, a failed start or a time-out into one
 * yes or no for the caller. The process object has no parent and deletes itself when it ends or
 * fails to start, which needs a running event loop.
 */
#include "platform/XdgMailLauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace quorvane {

XdgMailLauncher::XdgMailLauncher(QString program, int patienceMs)
    : m_program(std::move(program)), m_patienceMs(patienceMs)
{
}

void XdgMailLauncher::openDraft(const QUrl& mailto, std::function<void(bool opened)> done)
{
    const QString path = QStandardPaths::findExecutable(m_program);
    if (path.isEmpty() || !mailto.isValid()) {
        // Answered from the event loop, so on this path `done` does not run inside openDraft().
        QTimer::singleShot(0, [done] { done(false); });
        return;
    }
    auto* process = new QProcess;
    // Told once, whichever comes first: the end, a failure to start, or
    // the patience running out while the mail program holds on.
    auto answered = std::make_shared<bool>(false);
    auto answer = [done, answered](bool opened) {
        if (*answered)
            return;
        *answered = true;
        done(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A failed start brings no finished(), so it is answered here. After a crash finished()
        // does come, and answers false.
        if (error != QProcess::FailedToStart)
            return;
        answer(false);
        process->deleteLater();
    });
    QTimer::singleShot(m_patienceMs, process, [answer] { answer(true); });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(path, {mailto.toString(QUrl::FullyEncoded)});
}

} // namespace quorvane
