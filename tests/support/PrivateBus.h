#pragma once

// A private D-Bus daemon for the tests of the D-Bus backends.
#include "EndsWithTest.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvane::test {

inline QString daemonProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
}

// A dbus-daemon of the test's own that ends with the object: anyone may own
// any name and talk to anyone, as on a session bus; no service activation.
class PrivateBus {
public:
    ~PrivateBus()
    {
        for (const QString& name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }

    bool start(QString* error)
    {
        // Anyone may own any name and talk to anyone, as on a session bus;
        // no service activation.
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = f.errorString();
            return false;
        }
        f.write(QStringLiteral(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig>\n"
                    "  <listen>unix:dir=%1</listen>\n"
                    "  <auth>EXTERNAL</auth>\n"
                    "  <policy context=\"default\">\n"
                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                    "    <allow eavesdrop=\"true\"/>\n"
                    "    <allow own=\"*\"/>\n"
                    "  </policy>\n"
                    "</busconfig>\n")
                    .arg(m_dir.path())
                    .toUtf8());
        f.close();

        endWithTheTest(m_daemon);
        m_daemon.start(daemonProgram(), {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                                         QStringLiteral("--nofork")});
        if (!m_daemon.waitForStarted(30000)) {
            *error = m_daemon.errorString();
            return false;
        }
        QDeadlineTimer deadline(30000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty()) {
            *error = QString::fromUtf8(m_daemon.readAllStandardError());
            return false;
        }
        return true;
    }

    QString address() const { return m_address; }

    // A client connection of its own.
    QDBusConnection connect()
    {
        static int serial = 0;
        const QString name = QStringLiteral("private-bus-client-%1").arg(++serial);
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace quorvane::test
