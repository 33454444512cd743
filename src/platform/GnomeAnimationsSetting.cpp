#include "platform/GnomeAnimationsSetting.h"

#include <QProcess>
#include <QStandardPaths>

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

std::optional<bool> GnomeAnimationsSetting::read(const QString& program)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(path, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("enable-animations")});
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return std::nullopt;
    }
    // A missing schema ends with an error status and a message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return parse(process.readAllStandardOutput());
}

} // namespace quorvane
