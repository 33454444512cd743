#pragma once

// This process's windows as a screen reader meets them: over an AT-SPI
// accessibility bus of the test's own (a private session bus and the
// desktop's bus launcher), read from a thread of its own while the GUI
// thread answers, as Orca would read them from another process.
#include "PrivateBus.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace quorvane::test {

// The states a walk looks at, as AT-SPI numbers them.
namespace atspi {
constexpr int checked = 4;
constexpr int editable = 7;
constexpr int enabled = 8;
constexpr int focusable = 11;
constexpr int focused = 12;
constexpr int selected = 23;
constexpr int sensitive = 24;
constexpr int showing = 25;
constexpr int visible = 30;
} // namespace atspi

// The session bus and accessibility bus of one test process. Started before
// the first window is made: Qt joins the accessibility bus the first time it
// is asked about accessibility, and never again after.
class AccessibilityBus {
public:
    static QString launcherPath() { return QStringLiteral("/usr/libexec/at-spi-bus-launcher"); }
    static bool installed() { return QFileInfo(launcherPath()).isExecutable() && !daemonProgram().isEmpty(); }

    bool start(QString* error)
    {
        if (!m_session.start(error))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_session.address());
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        m_launcher.setProcessEnvironment(env);
        m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTheTest(m_launcher);
        m_launcher.start(launcherPath(), {QStringLiteral("--launch-immediately")});
        if (!m_launcher.waitForStarted(30000)) {
            *error = m_launcher.errorString();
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
        }, 60000);
        if (!up) {
            *error = QStringLiteral("the accessibility bus never came up");
            return false;
        }
        m_address = reply.arguments().value(0).toString();
        // What the program reads: this bus, and accessibility on without a
        // screen reader running.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_session.address().toLocal8Bit());
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qunsetenv("AT_SPI_BUS_ADDRESS");
        return true;
    }

    void stop()
    {
        if (m_launcher.state() != QProcess::NotRunning) {
            m_launcher.terminate();
            if (!m_launcher.waitForFinished(5000))
                m_launcher.kill();
            m_launcher.waitForFinished(3000);
        }
    }
    ~AccessibilityBus() { stop(); }

    // The accessibility bus itself.
    QString address() const { return m_address; }

private:
    PrivateBus m_session;
    QProcess m_launcher;
    QString m_address;
};

// The accessibility bus of a whole test program, started before its first
// window: Qt joins it once. `beforeFirstWindow` sets up what the program
// sets up at start before its first window (its accessibility factories).
class AccessibilityBusEnvironment : public ::testing::Environment {
public:
    explicit AccessibilityBusEnvironment(std::function<void()> beforeFirstWindow)
        : m_beforeFirstWindow(std::move(beforeFirstWindow))
    {
    }
    static AccessibilityBus* bus() { return s_bus.get(); }
    static QString problem() { return s_problem; }

    void SetUp() override
    {
        if (!AccessibilityBus::installed()) {
            s_problem = QStringLiteral("at-spi2-core or dbus-daemon is not installed");
            return;
        }
        s_bus = std::make_unique<AccessibilityBus>();
        if (!s_bus->start(&s_problem))
            s_bus.reset();
        if (m_beforeFirstWindow)
            m_beforeFirstWindow();
    }
    void TearDown() override { s_bus.reset(); }

private:
    std::function<void()> m_beforeFirstWindow;
    static inline std::unique_ptr<AccessibilityBus> s_bus;
    static inline QString s_problem;
};

// One object of the tree as the bus reports it.
struct AccessibleNode {
    QString path;
    QString role;        // Qt's name of the role: "push button", "frame"...
    QString name;
    QString description;
    QList<uint> states;  // the bit set, 32 states a word
    int actions = 0;
    QRect extents;       // on the screen
    int parent = -1;     // index in the walk; -1 for a window
    int depth = 0;

    bool has(int state) const
    {
        const int word = state / 32;
        return word < states.size() && (states.at(word) & (1u << (state % 32)));
    }
};

// Reads the tree over the bus; every call is a blocking one, so it runs
// off the GUI thread, which must keep turning its event loop meanwhile.
class AtspiReader {
public:
    explicit AtspiReader(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("atspi-reader-%1").arg(++serial())))
    {
    }
    ~AtspiReader() { QDBusConnection::disconnectFromBus(m_bus.name()); }

    bool isConnected() const { return m_bus.isConnected(); }

    // Our own application on the bus, found through the registry.
    QString findApplication(qint64 pid)
    {
        const QList<std::pair<QString, QString>> apps =
            children(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"));
        for (const auto& [service, path] : apps) {
            const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID")) << service);
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toLongLong() == pid)
                return service;
        }
        return {};
    }

    // Everything below `path` (the application's root, or one window such
    // as a popup menu, which is no child of the application), depth first.
    // Read a level at a time with every call of the level in flight at
    // once: one call after another, each waiting for its answer, a walk of
    // a few hundred objects took minutes on a loaded machine.
    QList<AccessibleNode> walk(const QString& service, const QString& path)
    {
        struct Object {
            QString service;
            AccessibleNode node;
            QList<int> children;
            bool read = false;
        };
        std::vector<Object> objects;
        objects.push_back({service, {}, {}});
        objects.back().node.path = path;
        std::vector<int> level{0};
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        const QString action = QStringLiteral("org.a11y.atspi.Action");
        const QString component = QStringLiteral("org.a11y.atspi.Component");
        // A tree that loops would never end; none is this deep.
        for (int depth = 0; !level.empty() && depth <= 40; ++depth) {
            struct Calls {
                QDBusPendingCall role, name, description, state, interfaces, children;
            };
            std::vector<Calls> calls;
            calls.reserve(level.size());
            for (int index : level) {
                const Object& o = objects[size_t(index)];
                calls.push_back({send(o.service, o.node.path, accessible, QStringLiteral("GetRoleName")),
                                 sendGet(o.service, o.node.path, accessible, QStringLiteral("Name")),
                                 sendGet(o.service, o.node.path, accessible, QStringLiteral("Description")),
                                 send(o.service, o.node.path, accessible, QStringLiteral("GetState")),
                                 send(o.service, o.node.path, accessible, QStringLiteral("GetInterfaces")),
                                 send(o.service, o.node.path, accessible, QStringLiteral("GetChildren"))});
            }
            std::vector<std::pair<int, QDBusPendingCall>> actionCounts, extents;
            std::vector<int> next;
            for (size_t i = 0; i < level.size(); ++i) {
                const int index = level[i];
                AccessibleNode& node = objects[size_t(index)].node;
                const QString& objectService = objects[size_t(index)].service;
                objects[size_t(index)].read = true;
                node.depth = depth;
                node.role = answer(calls[i].role).arguments().value(0).toString();
                node.name = variantOf(answer(calls[i].name)).toString();
                node.description = variantOf(answer(calls[i].description)).toString();
                const QDBusMessage state = answer(calls[i].state);
                if (!state.arguments().isEmpty())
                    node.states = qdbus_cast<QList<uint>>(state.arguments().at(0));
                const QStringList names = answer(calls[i].interfaces).arguments().value(0).toStringList();
                if (names.contains(action))
                    actionCounts.emplace_back(index, sendGet(objectService, node.path, action, QStringLiteral("NActions")));
                if (names.contains(component))
                    extents.emplace_back(index, send(objectService, node.path, component, QStringLiteral("GetExtents"), {uint(0)}));
                for (const auto& [childService, childPath] : childrenIn(answer(calls[i].children))) {
                    objects[size_t(index)].children.append(int(objects.size()));
                    next.push_back(int(objects.size()));
                    objects.push_back({childService, {}, {}});
                    objects.back().node.path = childPath;
                }
            }
            for (auto& [index, call] : actionCounts)
                objects[size_t(index)].node.actions = variantOf(answer(call)).toInt();
            for (auto& [index, call] : extents) {
                const QDBusMessage reply = answer(call);
                if (reply.arguments().isEmpty())
                    continue;
                const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
                int x = 0, y = 0, w = 0, h = 0;
                arg.beginStructure();
                arg >> x >> y >> w >> h;
                arg.endStructure();
                objects[size_t(index)].node.extents = QRect(x, y, w, h);
            }
            level = std::move(next);
        }
        // Depth first, each object after its parent; objects past the
        // depth bound were never read and are left out.
        QList<AccessibleNode> out;
        const std::function<void(int, int)> flatten = [&](int index, int parent) {
            const Object& o = objects[size_t(index)];
            if (!o.read)
                return;
            const int at = int(out.size());
            out.append(o.node);
            out.last().parent = parent;
            for (int child : o.children)
                flatten(child, at);
        };
        flatten(0, -1);
        return out;
    }

    QList<std::pair<QString, QString>> children(const QString& service, const QString& path)
    {
        return childrenIn(call(service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren")));
    }

    static QList<std::pair<QString, QString>> childrenIn(const QDBusMessage& reply)
    {
        QList<std::pair<QString, QString>> out;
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

    bool doAction(const QString& service, const QString& path, int index = 0)
    {
        const QDBusMessage reply =
            call(service, path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {index});
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    bool setValue(const QString& service, const QString& path, double value)
    {
        const QDBusMessage reply = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                        {QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"),
                                         QVariant::fromValue(QDBusVariant(value))});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

private:
    static int& serial()
    {
        static int n = 0;
        return n;
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        return m_bus.call(message, QDBus::Block, 60000);
    }

    QDBusPendingCall send(const QString& service, const QString& path, const QString& interface, const QString& method,
                          const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        return m_bus.asyncCall(message, 60000);
    }

    QDBusPendingCall sendGet(const QString& service, const QString& path, const QString& interface, const QString& name)
    {
        return send(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
    }

    static QDBusMessage answer(QDBusPendingCall& call)
    {
        call.waitForFinished();
        return call.reply();
    }

    static QVariant variantOf(const QDBusMessage& reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().at(0).value<QDBusVariant>().variant();
    }

    QDBusConnection m_bus;
};

} // namespace quorvane::test
