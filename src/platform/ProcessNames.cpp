/*
 * Reads a process's two names from its folder under procRoot, one from comm and one from the
 * target of the exe link, and answers when at least one was found.
 */
#include "platform/ProcessNames.h"

#include <QFile>
#include <QFileInfo>

namespace quorvane {

std::optional<ProcessNames> processNames(qint64 pid, const QString& procRoot)
{
    if (pid <= 0)
        return std::nullopt;
    const QString dir = procRoot + QLatin1Char('/') + QString::number(pid);
    ProcessNames names;
    QFile comm(dir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        names.command = QString::fromLocal8Bit(comm.read(64)).trimmed();
    QString program = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    // A program replaced by an update while it runs is still what it was.
    const QLatin1String deleted(" (deleted)");
    // The kernel adds this mark to the link's target, so "/usr/bin/foo (deleted)" still gives
    // "foo".
    if (program.endsWith(deleted))
        program.chop(deleted.size());
    names.executable = QFileInfo(program).fileName();
    if (names.command.isEmpty() && names.executable.isEmpty())
        return std::nullopt;
    return names;
}

} // namespace quorvane
