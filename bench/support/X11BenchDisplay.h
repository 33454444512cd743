#pragma once

#include "XvfbServer.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <initializer_list>

namespace quorvane::bench {

// A benchmark's own X server (with a window manager when asked), a private
// runtime folder that also takes the log, Qt on xcb, and the test helper
// programs found beside the benchmarks. When a tool is missing or the
// server does not start it says so and is not ready: the benchmark is
// skipped, not failed.
class X11BenchDisplay {
public:
    X11BenchDisplay(const char* bench, const char* argv0, bool withWindowManager,
                    std::initializer_list<const char*> tools = {"Xvfb", "xclip"})
    {
        for (const char* tool : tools) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                std::printf("%s skipped: %s is needed.\n", bench, tool);
                return;
            }
        }
        if (!m_server.start(withWindowManager)) {
            std::printf("%s skipped: Xvfb did not start.\n", bench);
            return;
        }
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The helper programs are built with the tests, next to the benchmarks.
        if (qEnvironmentVariableIsEmpty("QUORVANE_TEST_HELPERS"))
            qputenv("QUORVANE_TEST_HELPERS",
                    QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath().toLocal8Bit() + "/../tests");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_ready = true;
    }

    bool ready() const { return m_ready; }
    QString path() const { return m_dir.path(); }

private:
    test::XvfbServer m_server;
    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace quorvane::bench
