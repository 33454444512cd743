#pragma once

// Mousepad, a GTK 3 text editor, as a foreign window the user types in: on
// a fresh document, with a home of its own (settings kept in memory only,
// so no session is restored and no question is asked at start), and a
// session bus of its own with an accessibility bus beside it. Its text is
// read and emptied over that accessibility bus, as a screen reader reads
// it: neither the keyboard, nor the focus, nor the clipboard is touched.
#include "AtspiTree.h"
#include "EndsWithTest.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"
#include "TextTarget.h"
#include "XvfbServer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace quorvane::test {

class Mousepad : public TextTarget {
public:
    static bool installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty() && AccessibilityBus::installed();
    }

    Mousepad() { m_started = start(); }
    ~Mousepad() override { stop(); }
    Mousepad(const Mousepad&) = delete;
    Mousepad& operator=(const Mousepad&) = delete;

    // Why it is not there, when it is not.
    QString problem() const
    {
        QFile log(m_home.filePath(QStringLiteral("mousepad.log")));
        const QString said = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString();
        return m_problem + (said.isEmpty() ? QString() : QStringLiteral("; it said: ") + said);
    }

    QString name() const override { return QStringLiteral("Mousepad"); }

    // Its window shows and its document is found on the accessibility bus.
    bool waitReady() override
    {
        if (!m_started)
            return false;
        if (!waitUntil([this] { return !windows().isEmpty() && findDocument(); })) {
            m_problem = QStringLiteral("its window or its document never came up");
            return false;
        }
        return true;
    }

    bool activate() override
    {
        // A search that meets a window going away mid-way finds nothing:
        // asked again, it finds Mousepad's.
        QList<quint64> own;
        waitUntil([&] { return !(own = windows()).isEmpty(); });
        if (own.isEmpty()) {
            std::fprintf(stderr, "set-up: Mousepad shows no window\n");
            return false;
        }
        return giveWindowTheKeyboard(own.first(), [this] { return focused(); });
    }

    // Its window is the active one and the document, not a menu or a bar,
    // has GTK's focus in it.
    bool focused() override
    {
        if (!windows().contains(activeWindowId()))
            return false;
        const QDBusMessage reply = call(QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        const QList<uint> states = qdbus_cast<QList<uint>>(reply.arguments().at(0));
        return !states.isEmpty() && (states.at(0) & (1u << atspi::focused));
    }

    bool clear() override
    {
        const QDBusMessage reply =
            call(QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("SetTextContents"), {QString()});
        return reply.type() == QDBusMessage::ReplyMessage && waitUntil([this] { return text().isEmpty(); });
    }

    QString text() override
    {
        const QDBusMessage reply = call(QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
    }

    QList<quint64> windows() override { return visibleWindowsOf(m_editor.processId()); }
    qint64 pid() const { return m_editor.processId(); }

private:
    bool start()
    {
        if (!installed()) {
            m_problem = QStringLiteral("mousepad, at-spi2-core or dbus-daemon is not installed");
            return false;
        }
        for (const char* sub : {"config", "data", "cache", "runtime"})
            QDir(m_home.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!m_session.start(&m_problem))
            return false;

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_session.address());
        // Defaults every time, nothing written: no session to restore.
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // No file-system daemons to look for on a bus that starts none.
        env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        env.remove(QStringLiteral("NO_AT_BRIDGE"));

        // Without a display the launcher leaves the X server's root window
        // alone: neither the program under test nor the test's own process
        // finds this accessibility bus there. Mousepad finds it through its
        // session bus.
        QProcessEnvironment launcherEnv = env;
        launcherEnv.remove(QStringLiteral("DISPLAY"));
        m_launcher.setProcessEnvironment(launcherEnv);
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        endWithTheTest(m_launcher);
        m_launcher.start(AccessibilityBus::launcherPath(), {QStringLiteral("--launch-immediately")});
        if (!m_launcher.waitForStarted(30000)) {
            m_problem = QStringLiteral("the accessibility bus launcher did not start: ") + m_launcher.errorString();
            return false;
        }
        QDBusConnection session = m_session.connect();
        QDBusMessage reply;
        const bool up = waitUntil([&] {
            if (!session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")))
                return false;
            reply = session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            return reply.type() == QDBusMessage::ReplyMessage;
        });
        if (!up) {
            m_problem = QStringLiteral("the accessibility bus never came up");
            return false;
        }
        m_a11yName = QStringLiteral("mousepad-atspi-%1").arg(quintptr(this));
        m_a11y = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(reply.arguments().value(0).toString(), m_a11yName));

        m_editor.setProcessEnvironment(env);
        m_editor.setProcessChannelMode(QProcess::MergedChannels);
        m_editor.setStandardOutputFile(m_home.filePath(QStringLiteral("mousepad.log")));
        endWithTheTest(m_editor);
        // Not a primary instance on the bus: each test's Mousepad is its own.
        m_editor.start(QStringLiteral("mousepad"), {QStringLiteral("--disable-server")});
        if (!m_editor.waitForStarted(30000)) {
            m_problem = QStringLiteral("mousepad did not start: ") + m_editor.errorString();
            return false;
        }
        return true;
    }

    void stop()
    {
        for (QProcess* process : {&m_editor, &m_launcher}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(3000);
        }
        if (m_a11y) {
            m_a11y.reset();
            QDBusConnection::disconnectFromBus(m_a11yName);
        }
    }

    // The editor's document: the one editable text of many lines, found
    // once through the registry and kept, as GTK keeps its object.
    bool findDocument()
    {
        if (!m_document.isEmpty())
            return true;
        if (!m_a11y || !m_a11y->isConnected())
            return false;
        const QString registry = QStringLiteral("org.a11y.atspi.Registry");
        const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
        for (const auto& [service, path] : children(registry, root)) {
            const QDBusMessage owner = m_a11y->call(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID")) << service);
            if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().value(0).toLongLong() != pid())
                continue;
            // Breadth first, past the menus, which hold hundreds of entries
            // and no text.
            std::deque<QString> pending{path};
            while (!pending.empty() && m_document.isEmpty()) {
                const QString at = pending.front();
                pending.pop_front();
                const QString role = callOn(service, at, QStringLiteral("org.a11y.atspi.Accessible"),
                                            QStringLiteral("GetRoleName")).arguments().value(0).toString();
                if (role == QStringLiteral("menu bar") || role == QStringLiteral("menu"))
                    continue;
                if (role == QStringLiteral("text")) {
                    const QDBusMessage state =
                        callOn(service, at, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
                    const QList<uint> states = state.arguments().isEmpty() ? QList<uint>()
                                                                           : qdbus_cast<QList<uint>>(state.arguments().at(0));
                    constexpr int multiLine = 17;
                    if (!states.isEmpty() && (states.at(0) & (1u << atspi::editable)) && (states.at(0) & (1u << multiLine))) {
                        m_service = service;
                        m_document = at;
                    }
                }
                for (const auto& [childService, childPath] : children(service, at))
                    pending.push_back(childPath);
            }
        }
        return !m_document.isEmpty();
    }

    QList<std::pair<QString, QString>> children(const QString& service, const QString& path)
    {
        QList<std::pair<QString, QString>> out;
        const QDBusMessage reply = callOn(service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString childService;
            QDBusObjectPath childPath;
            arg.beginStructure();
            arg >> childService >> childPath;
            arg.endStructure();
            out.append({childService, childPath.path()});
        }
        arg.endArray();
        return out;
    }

    QDBusMessage callOn(const QString& service, const QString& path, const QString& interface, const QString& method,
                        const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        return m_a11y->call(message, QDBus::Block, patienceMs);
    }

    // A call on the document.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {})
    {
        if (!findDocument())
            return {};
        return callOn(m_service, m_document, interface, method, args);
    }

    QTemporaryDir m_home;
    PrivateBus m_session;
    QProcess m_launcher;
    QProcess m_editor;
    std::unique_ptr<QDBusConnection> m_a11y;
    QString m_a11yName;
    QString m_service;
    QString m_document;
    QString m_problem;
    bool m_started = false;
};

} // namespace quorvane::test
