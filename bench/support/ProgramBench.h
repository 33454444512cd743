// What a benchmark of the whole running program needs: a home of its own,
// so that neither our program nor a peer touches the user's files, and the
// program as built.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <initializer_list>

namespace quorvane::bench {

// Points HOME and the XDG folders into a temporary folder for as long as it
// lives; made before the QCoreApplication, which reads them. The session
// bus of the caller is left out too.
class PrivateHome {
public:
    PrivateHome()
    {
        for (const char* sub : {"config", "data", "cache", "runtime"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", (path() + QStringLiteral("/cache")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (path() + QStringLiteral("/runtime")).toUtf8());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// $QUORVANE_BINARY, else the program built beside the benchmarks; empty,
// and said, when it is not built.
inline QString benchedProgram(const char* bench)
{
    QString binary = QString::fromLocal8Bit(qgetenv("QUORVANE_BINARY"));
    if (binary.isEmpty())
        binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/quorvane");
    if (!QFileInfo(binary).isExecutable()) {
        std::printf("%s skipped: %s is not built.\n", bench, qPrintable(binary));
        return {};
    }
    return binary;
}

// Whether every program in `tools` is installed; the first that is not is
// said, as the reason the bench skips.
inline bool hasTools(const char* bench, std::initializer_list<const char*> tools)
{
    for (const char* tool : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("%s skipped: %s is needed.\n", bench, tool);
            return false;
        }
    }
    return true;
}

} // namespace quorvane::bench
