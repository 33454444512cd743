// The D-Bus backend against dbus-daemons of the test's own: one stands for
// the user's session bus with screen lockers on it, the other for the
// system bus with logind. Impostors are ordinary clients of the same buses.
#include "PrivateBus.h"
#include "TestEnvironment.h"
#include "platform/dbus/DBusScreenLockWatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quorvane;
using quorvane::test::PrivateBus;

namespace {

// Plays screen lockers and logind to a DBusScreenLockWatcher and counts its screenLocked signals.
// The watcher holds one connection to each private bus, and the other parties speak over
// connections of their own, so the bus stamps their messages with different senders. A test sends
// signals, settles the bus they went over and only then compares locks(). Two rules run through
// the tests: several reports of one lock count once, and a report counts only if it comes from the
// current owner of the expected name.
const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kOurSession = QStringLiteral("/org/freedesktop/login1/session/_33");
const QString kOtherSession = QStringLiteral("/org/freedesktop/login1/session/c2");
const QString kSaver = QStringLiteral("org.freedesktop.ScreenSaver");
// The desktop whose locker owns kSaver.
const QString kSaverDesktop = QStringLiteral("KDE");
// The desktop test goes through these names in this order for each desktop, so the one trusted
// name is tried along with the four others.
const QStringList kLockerNames{kSaver, QStringLiteral("org.gnome.ScreenSaver"),
                               QStringLiteral("org.cinnamon.ScreenSaver"), QStringLiteral("org.mate.ScreenSaver"),
                               QStringLiteral("org.xfce.ScreenSaver")};

// logind's manager, as far as finding a session goes.
class FakeLogindManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    bool knowsOurPid = true;           // false: we run outside any session, as a user service does
    QString sessionId = QStringLiteral("33");
    bool answersAuto = false;          // whether "auto" names our session

public Q_SLOTS:
    // Knows only the test's own process, and only while knowsOurPid is set; any other question
    // gets logind's error for a process outside a session.
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        if (knowsOurPid && pid == uint(QCoreApplication::applicationPid()))
            return QDBusObjectPath(kOurSession);
        // The error is the reply; the empty path returned below it is not sent.
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"), QStringLiteral("not in a session"));
        return {};
    }
    // Accepts the session's own id, and the word "auto" only while answersAuto is set, so a test
    // can close each way to the session separately.
    QDBusObjectPath GetSession(const QString& id)
    {
        if (id == sessionId || (answersAuto && id == QStringLiteral("auto")))
            return QDBusObjectPath(kOurSession);
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("no such session"));
        return {};
    }
};

// Serves the fake manager from a thread of its own: the watcher asks
// logind with blocking calls from the main thread.
class LogindHost {
public:
    explicit LogindHost(QDBusConnection bus) : m_bus(std::move(bus)) {}
    ~LogindHost()
    {
        if (!m_thread.isRunning())
            return;
        // The name and the object leave the bus first, so no new call arrives while the manager is
        // going away. It is deleted in the thread it lives in, and wait() holds the destructor
        // until that thread has ended.
        m_bus.unregisterService(kLogin1);
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        m_manager->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }

    // The manager's slots run in m_thread while tests set its fields from the main thread, so
    // change them only when no watcher is asking.
    FakeLogindManager& manager() { return *m_manager; }
    QDBusConnection& bus() { return m_bus; }

    bool start()
    {
        // Moved before it is registered, so that calls are handled in the worker thread. In the
        // main thread they could not be answered while the watcher blocks there.
        m_manager->moveToThread(&m_thread);
        m_thread.start();
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/login1"), m_manager, QDBusConnection::ExportAllSlots)
               && m_bus.registerService(kLogin1);
    }

    void send(const QString& path, const QString& member) const
    {
        m_bus.send(QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.login1.Session"), member));
    }
    void sendLockedHint(bool locked) const
    {
        QDBusMessage m = QDBusMessage::createSignal(kOurSession, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("PropertiesChanged"));
        // The three arguments of PropertiesChanged: the interface, the changed values, and the
        // list of invalidated properties, empty here.
        m << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("LockedHint"), locked}}
          << QStringList();
        m_bus.send(m);
    }

private:
    QDBusConnection m_bus;
    // A plain pointer, because the object lives in m_thread and is handed to deleteLater() instead
    // of being deleted from the main thread.
    FakeLogindManager* m_manager = new FakeLogindManager;
    QThread m_thread;
};

// Builds a locker's report. The path comes from the name, so org.gnome.ScreenSaver gives
// /org/gnome/ScreenSaver. Without a destination the signal is a broadcast, which the bus passes on
// to connections that asked for it; with one it goes straight to that connection, whether it asked
// or not.
QDBusMessage activeChanged(const QString& name, bool active, const QString& destination = {})
{
    const QString path = QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('/'));
    const QString member = QStringLiteral("ActiveChanged");
    QDBusMessage m = destination.isEmpty() ? QDBusMessage::createSignal(path, name, member)
                                           : QDBusMessage::createTargetedSignal(destination, path, name, member);
    m << active;
    return m;
}

class DBusScreenLockWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (quorvane::test::daemonProgram().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        QString error;
        ASSERT_TRUE(sessionBus.start(&error)) << error.toStdString();
        ASSERT_TRUE(systemBus.start(&error)) << error.toStdString();
        watcherSession = sessionBus.connect();
        watcherSystem = systemBus.connect();
        ASSERT_TRUE(watcherSession.isConnected());
        ASSERT_TRUE(watcherSystem.isConnected());
        // The session id of whoever runs the tests must not take part in the search for a session;
        // TearDown puts it back.
        m_savedSessionId = qgetenv("XDG_SESSION_ID");
        qunsetenv("XDG_SESSION_ID");
    }

    void TearDown() override
    {
        watcher.reset();
        if (!m_savedSessionId.isEmpty())
            qputenv("XDG_SESSION_ID", m_savedSessionId);
    }

    // Replaces the watcher and its spy, so locks() counts from zero after each call. The desktop
    // name decides which locker is trusted.
    DBusScreenLockWatcher& startWatcher(const QString& desktop = kSaverDesktop)
    {
        // The old watcher goes before the new one is made, so that two of them do not listen on
        // the same connections.
        watcher.reset();
        watcher = std::make_unique<DBusScreenLockWatcher>(watcherSession, watcherSystem, desktop);
        // Connected before start(), so that a lock reported during start() would be counted too.
        spy = std::make_unique<QSignalSpy>(watcher.get(), &ScreenLockWatcher::screenLocked);
        watcher->start();
        return *watcher;
    }

    // A client of the session bus that owns `name`.
    QDBusConnection locker(const QString& name)
    {
        QDBusConnection c = sessionBus.connect();
        // The name must be free at this point, so a test that reuses one has to unregister it from
        // the earlier owner first.
        EXPECT_TRUE(c.registerService(name)) << name.toStdString();
        return c;
    }

    // The caller keeps the host: destroying it takes logind's name off the system bus.
    std::unique_ptr<LogindHost> startLogind()
    {
        auto host = std::make_unique<LogindHost>(systemBus.connect());
        EXPECT_TRUE(host->start());
        return host;
    }

    // Returns once everything `from` sent so far has been handled by the
    // watcher: a bus delivers one sender's messages in order, and the
    // watcher's connection answers a ping only after the messages before it.
    static void settle(const QDBusConnection& from, const QDBusConnection& watcherBus)
    {
        // Sent to the watcher's unique name, so `from` must be on the same bus as watcherBus;
        // settleSession() and settleSystem() pair them up.
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            watcherBus.baseService(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        const QDBusMessage reply = QDBusConnection(from).call(ping, QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // The blocking call does not run the slots of objects in this thread. Signals that arrived
        // meanwhile wait as posted events and are delivered here, before the test counts.
        QCoreApplication::sendPostedEvents();
    }
    void settleSession(const QDBusConnection& from) { settle(from, watcherSession); }
    void settleSystem(const QDBusConnection& from) { settle(from, watcherSystem); }

    int locks() const { return int(spy->count()); }

    // The buses are declared first and so outlive the connections and the watcher.
    PrivateBus sessionBus;
    PrivateBus systemBus;
    // Placeholders until SetUp connects them, since QDBusConnection has no default constructor.
    QDBusConnection watcherSession{QString()};
    QDBusConnection watcherSystem{QString()};
    std::unique_ptr<DBusScreenLockWatcher> watcher;
    std::unique_ptr<QSignalSpy> spy;

private:
    QByteArray m_savedSessionId;
};

} // namespace

TEST_F(DBusScreenLockWatcherTest, EachDesktopsOwnLockerIsHeardAndNoOtherName)
{
    struct Case {
        const char* desktop;
        QString locker; // empty: no name is trusted
    };
    // For MATE, the fourth name in kLockerNames, the count goes 0, 0, 0, 1, 1; for openbox and for
    // an empty desktop it stays 0 throughout.
    const std::vector<Case> cases{
        {"GNOME", QStringLiteral("org.gnome.ScreenSaver")},
        {"ubuntu:GNOME", QStringLiteral("org.gnome.ScreenSaver")},
        {"X-Cinnamon", QStringLiteral("org.cinnamon.ScreenSaver")},
        {"MATE", QStringLiteral("org.mate.ScreenSaver")},
        {"XFCE", QStringLiteral("org.xfce.ScreenSaver")},
        {"KDE", kSaver},
        {"openbox", QString()},
        {"", QString()},
    };
    for (const Case& c : cases) {
        startWatcher(QString::fromLatin1(c.desktop));
        EXPECT_EQ(watcher->watchedSources().contains(QStringLiteral("screensaver")), !c.locker.isEmpty())
            << c.desktop;
        int expected = 0;
        for (const QString& name : kLockerNames) {
            QDBusConnection owner = locker(name);
            // Lets the change of owner reach the watcher before the first signal, which is judged
            // by who owns the name.
            settleSession(owner);
            owner.send(activeChanged(name, true));
            // The second report repeats a lock that is already on, so the trusted name adds one
            // and not two.
            owner.send(activeChanged(name, true));
            settleSession(owner);
            if (name == c.locker)
                ++expected;
            EXPECT_EQ(locks(), expected) << c.desktop << " " << name.toStdString();
            // Ends the lock. If it stayed on, a report wrongly accepted from a later name would
            // pass as a repeat and go unnoticed.
            owner.send(activeChanged(name, false));
            settleSession(owner);
            // Frees the name for the next desktop in the table, which registers it again from a
            // new connection.
            EXPECT_TRUE(owner.unregisterService(name));
        }
    }
}

TEST_F(DBusScreenLockWatcherTest, AStrangerOnTheFreeNameCannotLockAndLogindStillCan)
{
    // Without KDE's session nobody owns org.freedesktop.ScreenSaver: any
    // program may take it.
    auto logind = startLogind();
    // On this desktop the trusted locker is org.xfce.ScreenSaver, so owning kSaver gives the
    // squatter no say.
    startWatcher(QStringLiteral("XFCE"));
    ASSERT_EQ(watcher->loginSessionPath(), kOurSession);

    QDBusConnection squatter = locker(kSaver);
    settleSession(squatter);
    squatter.send(activeChanged(kSaver, true));
    // The same report aimed straight at the watcher's connection, which reaches it without any
    // subscription.
    squatter.send(activeChanged(kSaver, true, watcherSession.baseService()));
    settleSession(squatter);
    EXPECT_EQ(locks(), 0);

    logind->send(kOurSession, QStringLiteral("Lock"));
    settleSystem(logind->bus());
    EXPECT_EQ(locks(), 1);
}

TEST_F(DBusScreenLockWatcherTest, AnImpostorIsIgnoredWhetherItBroadcastsOrAimsAtUs)
{
    // The name is owned before the watcher starts, so the watcher has to look up the present owner
    // and cannot rely on hearing of a change.
    QDBusConnection owner = locker(kSaver);
    startWatcher();

    QDBusConnection impostor = sessionBus.connect();
    impostor.send(activeChanged(kSaver, true));
    impostor.send(activeChanged(kSaver, true, watcherSession.baseService()));
    settleSession(impostor);
    EXPECT_EQ(locks(), 0);

    owner.send(activeChanged(kSaver, true));
    settleSession(owner);
    EXPECT_EQ(locks(), 1);

    // Nor can it end the lock, so that the next report would count again.
    impostor.send(activeChanged(kSaver, false, watcherSession.baseService()));
    settleSession(impostor);
    // The lock from before is still on, so this is a repeat. Had the impostor's report ended it,
    // the count would now be 2.
    owner.send(activeChanged(kSaver, true));
    settleSession(owner);
    EXPECT_EQ(locks(), 1);
}

TEST_F(DBusScreenLockWatcherTest, TrustFollowsTheNameToItsNewOwner)
{
    QDBusConnection first = locker(kSaver);
    startWatcher();
    // The first owner gives up the name but stays connected, so its later signal still travels
    // over the bus and has to be refused because of its sender.
    ASSERT_TRUE(first.unregisterService(kSaver));
    QDBusConnection second = locker(kSaver);
    settleSession(second);

    first.send(activeChanged(kSaver, true, watcherSession.baseService()));
    settleSession(first);
    EXPECT_EQ(locks(), 0);

    second.send(activeChanged(kSaver, true));
    settleSession(second);
    EXPECT_EQ(locks(), 1);
}

TEST_F(DBusScreenLockWatcherTest, OurLogindSessionAndTheLockerMakeOneLock)
{
    auto logind = startLogind();
    QDBusConnection saver = locker(kSaver);
    startWatcher();
    // Both sources are listened to at once, and the list names the screen locker first.
    EXPECT_EQ(watcher->watchedSources(), (QStringList{QStringLiteral("screensaver"), QStringLiteral("logind")}));
    EXPECT_EQ(watcher->loginSessionPath(), kOurSession);
    const QDBusConnection& sys = logind->bus();

    // Another user's session locking is not ours.
    logind->send(kOtherSession, QStringLiteral("Lock"));
    settleSystem(sys);
    EXPECT_EQ(locks(), 0);

    // The usual order: logind asks, the locker locks, the hint follows.
    logind->send(kOurSession, QStringLiteral("Lock"));
    // The two buses give no order between each other, so each is settled before the next report
    // goes out over the other.
    settleSystem(sys);
    saver.send(activeChanged(kSaver, true));
    settleSession(saver);
    logind->sendLockedHint(true);
    settleSystem(sys);
    EXPECT_EQ(locks(), 1);

    // The hint turning false ends the lock, although the locker itself has not said so. The hint
    // turning true again is then a new lock, the second.
    logind->sendLockedHint(false);
    settleSystem(sys);
    logind->sendLockedHint(true);
    settleSystem(sys);
    EXPECT_EQ(locks(), 2);

    // Unlock ends the lock as well, so the locker's next report is the third lock and not a repeat
    // of its earlier one.
    logind->send(kOurSession, QStringLiteral("Unlock"));
    settleSystem(sys);
    saver.send(activeChanged(kSaver, true));
    settleSession(saver);
    EXPECT_EQ(locks(), 3);
}

TEST_F(DBusScreenLockWatcherTest, ASystemBusImpostorCannotSpeakForLogind)
{
    auto logind = startLogind();
    startWatcher();
    ASSERT_EQ(watcher->loginSessionPath(), kOurSession);

    QDBusConnection impostor = systemBus.connect();
    // Path, interface and member are the same as in logind's own signal. Only the sender differs,
    // and both the aimed and the broadcast form must fail on that.
    impostor.send(QDBusMessage::createTargetedSignal(watcherSystem.baseService(), kOurSession,
                                                     QStringLiteral("org.freedesktop.login1.Session"),
                                                     QStringLiteral("Lock")));
    impostor.send(QDBusMessage::createSignal(kOurSession, QStringLiteral("org.freedesktop.login1.Session"),
                                             QStringLiteral("Lock")));
    settleSystem(impostor);
    EXPECT_EQ(locks(), 0);

    // The session bus is no way in either, even under logind's name.
    QDBusConnection sessionImpostor = locker(kLogin1);
    sessionImpostor.send(QDBusMessage::createTargetedSignal(watcherSession.baseService(), kOurSession,
                                                            QStringLiteral("org.freedesktop.login1.Session"),
                                                            QStringLiteral("Lock")));
    settleSession(sessionImpostor);
    EXPECT_EQ(locks(), 0);
}

TEST_F(DBusScreenLockWatcherTest, OurSessionIsFoundByProcessThenEnvironmentThenLogindsChoice)
{
    struct Case {
        const char* what;
        bool knowsOurPid;
        const char* envSessionId;
        bool answersAuto;
        bool found;
    };
    // Each row leaves at most one way open. In the second the process is unknown, but "33" equals
    // the manager's sessionId, so the session is found. In the last, "8" matches nothing and
    // "auto" is refused, so the path stays empty.
    const std::vector<Case> cases{
        {"our process is in the session", true, "", false, true},
        {"a user service: the session named in the environment", false, "33", false, true},
        {"a user service without one: logind's choice", false, "", true, true},
        {"a stale session id and no choice", false, "8", false, false},
    };
    auto logind = startLogind();
    for (const Case& c : cases) {
        logind->manager().knowsOurPid = c.knowsOurPid;
        logind->manager().answersAuto = c.answersAuto;
        // Set before the watcher starts, since the session is looked up anew by each watcher.
        qputenv("XDG_SESSION_ID", c.envSessionId);
        startWatcher();
        EXPECT_EQ(watcher->watchedSources().contains(QStringLiteral("logind")), c.found) << c.what;
        EXPECT_EQ(watcher->loginSessionPath(), c.found ? kOurSession : QString()) << c.what;
    }
}

TEST_F(DBusScreenLockWatcherTest, LogindThatComesUpLaterIsListenedToThen)
{
    startWatcher();
    // The screen locker counts as watched although nobody owns its name yet; logind is missing
    // until its name appears.
    EXPECT_EQ(watcher->watchedSources(), QStringList{QStringLiteral("screensaver")});

    auto logind = startLogind();
    // The watcher first has to hear of the new name and then ask for the session. A Lock sent
    // before the path is known could be missed.
    ASSERT_TRUE(test::waitUntil([&] { return !watcher->loginSessionPath().isEmpty(); }));
    logind->send(kOurSession, QStringLiteral("Lock"));
    settleSystem(logind->bus());
    EXPECT_EQ(locks(), 1);
}

TEST_F(DBusScreenLockWatcherTest, MissingBusesLeaveNothingWatchedAndNothingBroken)
{
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("screenlock-none"));
    ASSERT_FALSE(none.isConnected());

    DBusScreenLockWatcher neither(none, none, kSaverDesktop);
    EXPECT_FALSE(neither.start());
    // Starting again after a failure gives the same answer and adds no source.
    EXPECT_FALSE(neither.start());
    EXPECT_TRUE(neither.watchedSources().isEmpty());

    DBusScreenLockWatcher systemOnly(none, watcherSystem, kSaverDesktop);
    EXPECT_FALSE(systemOnly.start()) << "a system bus without logind has nothing to watch";

    DBusScreenLockWatcher sessionOnly(watcherSession, none, kSaverDesktop);
    // One usable bus is enough for start() to succeed, here with the screen locker as the only
    // source.
    EXPECT_TRUE(sessionOnly.start());
    EXPECT_EQ(sessionOnly.watchedSources(), QStringList{QStringLiteral("screensaver")});
    QDBusConnection::disconnectFromBus(QStringLiteral("screenlock-none"));
}

#include "DBusScreenLockWatcher_test.moc"
