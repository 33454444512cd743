#include "platform/LoginItem.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DesktopEntryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvane {

namespace {

QString defaultAutostartDir()
{
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.isEmpty() || !config.startsWith('/'))
        return QDir::homePath() + QStringLiteral("/.config/autostart");
    return QString::fromLocal8Bit(config) + QStringLiteral("/autostart");
}

// The program as the value of Exec=, read back by the session as exactly
// one argument: the path is quoted (inside the quotes ", `, $ and \ take a
// backslash), a % becomes %% so that it is never a field code, and then the
// whole value is escaped as every string value of a desktop entry is (\\,
// \n, \t, \r), which readers undo before they take the quotes apart.
QString execValue(const QString& program)
{
    QString quoted;
    for (QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');

    QString value;
    for (QChar c : std::as_const(quoted)) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

} // namespace

LoginItem::LoginItem(QString autostartDir)
    : m_dir(autostartDir.isEmpty() ? defaultAutostartDir() : std::move(autostartDir))
{
}

QString LoginItem::entryPath() const { return m_dir + QStringLiteral("/quorvane.desktop"); }

bool LoginItem::isRegistered() const
{
    if (!QFileInfo::exists(entryPath()))
        return false;
    // An entry the desktop cannot read is still ours and still there.
    return !isAutostartEntrySwitchedOff(entryPath()).value_or(false);
}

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
                              .arg(execValue(program));
    // The session reads the entry as it finds it: a half-written one would
    // start nothing, or something else.
    return AtomicFileWriter::write(entryPath(), entry.toUtf8(), error, AtomicFileWriter::sharedReadable);
}

bool LoginItem::unregister(QString* error)
{
    QFile file(entryPath());
    if (!file.exists() && !QFileInfo(entryPath()).isSymLink())
        return true;
    if (file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace quorvane
