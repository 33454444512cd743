/*
 * Builds a temporary home tree, points the process's environment at it, and reads back the
 * diagnostic log. The variables affect the whole process, so a SandboxedHome has to exist before
 * code looks its folders up, and to outlive their use, since the tree goes with m_dir.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include "store/DiagnosticLogger.h"

namespace quorvane::test {

SandboxedHome::SandboxedHome()
{
    const QString base = m_dir.path();
    for (const char* sub : {"home", "data", "config", "cache", "runtime"})
        QDir(base).mkpath(QString::fromLatin1(sub));
    // The XDG base directory specification wants the runtime folder open to its owner alone, mode
    // 0700.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", (base + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
}

QString loggedText()
{
    DiagnosticLogger::shared().flush();
    QFile f(DiagnosticLogger::shared().logPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString SandboxedHome::dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
QString SandboxedHome::configHome() const { return m_dir.path() + QStringLiteral("/config"); }
QString SandboxedHome::runtimeDir() const { return m_dir.path() + QStringLiteral("/runtime"); }

} // namespace quorvane::test
