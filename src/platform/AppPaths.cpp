#include "platform/AppPaths.h"

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <unistd.h>

namespace quorvane {

namespace {

QString envDir(const char* name, const QString& fallback)
{
    const QByteArray v = qgetenv(name);
    // The XDG rules ignore relative paths.
    if (!v.isEmpty() && v.startsWith('/'))
        return QString::fromLocal8Bit(v);
    return fallback;
}

std::optional<AppPaths>& override()
{
    static std::optional<AppPaths> paths;
    return paths;
}

} // namespace

AppPaths::AppPaths(QString supportDir, QString configDir, QString tempDir, QString workDir)
    : m_supportDir(std::move(supportDir)), m_configDir(std::move(configDir)), m_tempDir(std::move(tempDir))
    , m_workDir(std::move(workDir))
{
}

AppPaths AppPaths::fromEnvironment()
{
    const QString home = QDir::homePath();
    const QString data = envDir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QString config = envDir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const QString cache = envDir("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    const QString runtime = envDir("XDG_RUNTIME_DIR", QString());
    // Without a runtime folder the private temporary folder lives in the
    // user's cache, still out of the shared /tmp.
    const QString temp = runtime.isEmpty() ? cache + QStringLiteral("/Quorvane/tmp")
                                           : runtime + QStringLiteral("/quorvane");
    return AppPaths(data + QStringLiteral("/Quorvane"), config + QStringLiteral("/Quorvane"), temp,
                    cache + QStringLiteral("/Quorvane/work"));
}

const AppPaths& AppPaths::current()
{
    auto& o = override();
    if (!o)
        o = fromEnvironment();
    return *o;
}

void AppPaths::setCurrent(const AppPaths& paths) { override() = paths; }

bool AppPaths::ensureExists() const
{
    // Folders made by an earlier version, or by hand, are narrowed too.
    bool ok = PrivateFolder::ensure(m_supportDir);
    ok = PrivateFolder::ensure(m_configDir) && ok;
    ok = PrivateFolder::ensure(m_tempDir) && ok;
    return ok;
}

} // namespace quorvane
