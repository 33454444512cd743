#include "platform/LoginItem.h"

#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>

namespace quorvane {

namespace {

QString defaultAutostartDir()
{
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.isEmpty() || !config.startsWith('/'))
        return QDir::homePath() + QStringLiteral("/.config/autostart");
    return QString::fromLocal8Bit(config) + QStringLiteral("/autostart");
}

// Exec= takes a quoted argument; inside quotes ", `, $ and \ are escaped.
QString quoteExec(const QString& path)
{
    QString out;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

LoginItem::LoginItem(QString autostartDir)
    : m_dir(autostartDir.isEmpty() ? defaultAutostartDir() : std::move(autostartDir))
{
}

QString LoginItem::entryPath() const { return m_dir + QStringLiteral("/quorvane.desktop"); }

bool LoginItem::isRegistered() const { return QFile::exists(entryPath()); }

bool LoginItem::registerProgram(const QString& program, QString* error)
{
    if (!QDir().mkpath(m_dir)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(m_dir);
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorvane\n"
                                         "Comment=Clipboard history\nExec=%1\nIcon=quorvane\n"
                                         "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                              .arg(quoteExec(program));
    // The session reads the entry as it finds it: a half-written one would
    // start nothing, or something else.
    return AtomicFileWriter::write(entryPath(), entry.toUtf8(), error, AtomicFileWriter::sharedReadable);
}

bool LoginItem::unregister() { return !isRegistered() || QFile::remove(entryPath()); }

} // namespace quorvane
