/*
 * Hands a mail draft to a command-line program and reports one outcome through a callback. compose
 * lets handedOver swap an overlong body for an attached file, turns the result into an argument
 * list and spawns the program without a shell. A detached thread then waits for the exit while a
 * timer counts the patience, and a flag shared by both lets only the first answer through. The
 * callback is not run inside compose: it comes later from the event loop, and not at all once the
 * composer is gone. The long-text folder has to be set before a long draft can be sent.
 */
#include "platform/xdg/XdgEmailComposer.h"

#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is passed on below so that the mail program
// runs with the same environment.
extern char** environ;

namespace quorvane {

XdgEmailComposer::XdgEmailComposer(QString program, int patienceMs, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_patienceMs(patienceMs)
{
}

// Options come first and the address last: a body "Hi" with one file gives --body, Hi, --attach,
// the file, then the mailto: address. Empty parts are left out together with their option.
QStringList XdgEmailComposer::arguments(const MailDraft& draft)
{
    QStringList args;
    if (!draft.body.isEmpty())
        args << QStringLiteral("--body") << draft.body;
    for (const QString& file : draft.attachments)
        args << QStringLiteral("--attach") << file;
    if (!draft.mailto.isEmpty())
        args << draft.mailto.toString(QUrl::FullyEncoded);
    return args;
}

// compose asks only about non-zero codes. One without words of its own keeps its number, so 127
// reads "exit status 127".
QString XdgEmailComposer::exitReason(int exitCode)
{
    switch (exitCode) {
    case 1:
        return QStringLiteral("bad arguments");
    case 2:
        return QStringLiteral("a file to attach does not exist");
    case 3:
        return QStringLiteral("no mail program found");
    case 4:
        return QStringLiteral("the mail program failed");
    case 5:
        return QStringLiteral("no permission to read a file to attach");
    default:
        return QStringLiteral("exit status %1").arg(exitCode);
    }
}

// Deletes the folder itself, not just its contents, so it must not be called while a mail program
// may still need a file from it. An empty name is skipped because QDir would take it for the
// working directory.
void XdgEmailComposer::setLongTextFolder(const QString& folder)
{
    m_longTextFolder = folder;
    // The mail programs of the last run have long read their files.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

// Gives the draft unchanged when its body fits, or a copy with the body moved to a file. `error`
// is written only when nothing is returned.
std::optional<MailDraft> XdgEmailComposer::handedOver(const MailDraft& draft, QString* error) const
{
    const QByteArray body = draft.body.toUtf8();
    // The limit is on bytes, not characters: 20,000 times "é" is 40,000 bytes and goes to a file.
    // At the limit of 32,768 bytes, percent-encoding gives at most 98,304, still below the 131,072
    // an argument may take.
    if (body.size() <= maxBodyBytes)
        return draft;
    if (m_longTextFolder.isEmpty() || !PrivateFolder::ensure(m_longTextFolder)) {
        *error = QStringLiteral("the text is too long for an email's body, and there is no folder to attach it from");
        return std::nullopt;
    }
    // The X's are replaced by random characters, so two long drafts get folders of their own
    // although both files are named Text.txt.
    QTemporaryDir folder(m_longTextFolder + QStringLiteral("/text-XXXXXX"));
    if (!folder.isValid()) {
        *error = QStringLiteral("the text is too long for an email's body and could not be saved to attach: ")
                 + folder.errorString();
        return std::nullopt;
    }
    QFile file(folder.filePath(QStringLiteral("Text.txt")));
    // The order matters: NewOnly refuses an existing file, the permissions are narrowed before any
    // text is in it, and flush brings out a write error, such as a full disk, that buffering would
    // hide.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                         && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
                         && file.write(body) == body.size() && file.flush();
    // Auto-remove is still on here, so a half-written file goes with its folder on return.
    if (!written) {
        *error = QStringLiteral("the text is too long for an email's body and could not be saved to attach: ")
                 + file.errorString();
        return std::nullopt;
    }
    file.close();
    // Kept for the mail program, which may read it only when the mail goes.
    folder.setAutoRemove(false);
    MailDraft attached = draft;
    attached.body.clear();
    // The text comes before the user's own files; the address is kept as it was.
    attached.attachments.prepend(file.fileName());
    return attached;
}

void XdgEmailComposer::compose(const MailDraft& draft, std::function<void(bool, const QString&)> done)
{
    QString unsent;
    const std::optional<MailDraft> sent = handedOver(draft, &unsent);
    if (!sent) {
        // Queued so that a caller sees the same order for every outcome: compose returns first,
        // the answer follows.
        QMetaObject::invokeMethod(
            this, [self = QPointer<XdgEmailComposer>(this), done = std::move(done), unsent] {
                if (self && done)
                    done(false, unsent);
            },
            Qt::QueuedConnection);
        return;
    }
    QList<QByteArray> argv{QFile::encodeName(m_program)};
    for (const QString& arg : arguments(*sent))
        argv.append(arg.toUtf8());
    // These pointers lead into the buffers of `argv`, which must stay alive and unchanged until
    // the spawn call returns.
    std::vector<char*> raw;
    for (QByteArray& arg : argv)
        raw.push_back(arg.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its chatter is no part of our output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The error number is the return value here; errno is not the place to look.
    const int spawned = posix_spawnp(&pid, raw.front(), &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    // Told once, whichever comes first: the program's end, or the patience
    // running out while the mail program it started holds on. Both answers
    // come on the main thread.
    QPointer<XdgEmailComposer> self(this);
    // On the heap because `report` is copied into the timer, the thread and the queued calls, and
    // all copies must see the same flag. It is read and set only on the main thread, so it needs
    // no lock.
    auto answered = std::make_shared<bool>(false);
    auto report = [self, answered, done = std::move(done)](bool ok, const QString& error) {
        if (*answered)
            return;
        *answered = true;
        if (self && done)
            done(ok, error);
    };
    if (spawned != 0) {
        const QString error = QStringLiteral("%1: %2").arg(m_program, QString::fromLocal8Bit(std::strerror(spawned)));
        QMetaObject::invokeMethod(this, [report, error] { report(false, error); }, Qt::QueuedConnection);
        return;
    }

    // Once this has reported success, a later exit changes nothing: with a patience of 10,000 ms,
    // a failure at 12,000 ms is dropped.
    QTimer::singleShot(m_patienceMs, this, [report] { report(true, QString()); });
    // The waiting thread hands the status to the main thread through the
    // application object, which outlives every composer.
    QObject* app = QCoreApplication::instance();
    std::thread([pid, app, report] {
        int status = 0;
        pid_t waited = 0;
        // A signal can interrupt the wait without the program having ended, so it is taken up
        // again. Waiting goes on after the timer has answered as well, so the ended child is still
        // collected.
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        bool ok = false;
        QString error;
        if (waited < 0)
            error = QString::fromLocal8Bit(std::strerror(errno));
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ok = true;
        else if (WIFEXITED(status))
            error = exitReason(WEXITSTATUS(status));
        else
            error = QStringLiteral("stopped by signal %1").arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (app)
            QMetaObject::invokeMethod(app, [report, ok, error] { report(ok, error); }, Qt::QueuedConnection);
    }).detach();
}

} // namespace quorvane
