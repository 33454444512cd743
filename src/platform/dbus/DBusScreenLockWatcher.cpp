#include "platform/dbus/DBusScreenLockWatcher.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

namespace quorvane {

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// logind answers at once when it runs at all; this only bounds a hung one,
// since the lookup happens while the application starts.
constexpr int kSessionLookupTimeoutMs = 1000;

QString ownerOf(const QDBusConnection& bus, const QString& name)
{
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return {};
    const QDBusReply<QString> reply = daemon->serviceOwner(name);
    return reply.isValid() ? reply.value() : QString();
}

} // namespace

QStringList DBusScreenLockWatcher::lockerNamesFor(const QString& currentDesktop)
{
    // The desktops whose lockers say ActiveChanged, and the name each one's
    // locker owns (and signals on an interface named like it). GNOME's
    // relatives name GNOME as well, or run a locker under GNOME's name.
    static const QList<std::pair<QString, QString>> lockers{
        {QStringLiteral("GNOME"), QStringLiteral("org.gnome.ScreenSaver")},
        {QStringLiteral("Unity"), QStringLiteral("org.gnome.ScreenSaver")},
        {QStringLiteral("X-Cinnamon"), QStringLiteral("org.cinnamon.ScreenSaver")},
        {QStringLiteral("Cinnamon"), QStringLiteral("org.cinnamon.ScreenSaver")},
        {QStringLiteral("MATE"), QStringLiteral("org.mate.ScreenSaver")},
        {QStringLiteral("XFCE"), QStringLiteral("org.xfce.ScreenSaver")},
        {QStringLiteral("KDE"), QStringLiteral("org.freedesktop.ScreenSaver")},
    };
    QStringList names;
    for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const auto& [known, name] : lockers)
            if (desktop.trimmed().compare(known, Qt::CaseInsensitive) == 0 && !names.contains(name))
                names.append(name);
    }
    return names;
}

DBusScreenLockWatcher::DBusScreenLockWatcher(QObject* parent)
    : DBusScreenLockWatcher(QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
                            qEnvironmentVariable("XDG_CURRENT_DESKTOP"), parent)
{
}

DBusScreenLockWatcher::DBusScreenLockWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                                             const QString& currentDesktop, QObject* parent)
    : ScreenLockWatcher(parent),
      m_sessionBus(sessionBus),
      m_systemBus(systemBus),
      m_lockerNames(lockerNamesFor(currentDesktop))
{
}

DBusScreenLockWatcher::~DBusScreenLockWatcher()
{
    // Takes our match rules off the buses, not only our hooks out of Qt.
    for (const Hook& h : std::as_const(m_sessionHooks))
        m_sessionBus.disconnect(h.service, h.path, h.interface, h.member, this, h.slot);
    for (const Hook& h : std::as_const(m_systemHooks))
        m_systemBus.disconnect(h.service, h.path, h.interface, h.member, this, h.slot);
}

bool DBusScreenLockWatcher::start()
{
    if (!m_started) {
        m_started = true;
        if (m_sessionBus.isConnected() && !m_lockerNames.isEmpty())
            watchScreenSavers();
        if (m_systemBus.isConnected())
            watchLogind();
    }
    return !watchedSources().isEmpty();
}

QStringList DBusScreenLockWatcher::watchedSources() const
{
    QStringList sources;
    if (m_screenSaversWatched)
        sources.append(QStringLiteral("screensaver"));
    if (!m_sessionPath.isEmpty())
        sources.append(QStringLiteral("logind"));
    return sources;
}

void DBusScreenLockWatcher::watchScreenSavers()
{
    // Owners are watched before they are first asked for, so that no change
    // falls between the answer and the watch.
    m_sessionOwners = new QDBusServiceWatcher(this);
    m_sessionOwners->setConnection(m_sessionBus);
    m_sessionOwners->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_sessionOwners->setWatchedServices(m_lockerNames);
    connect(m_sessionOwners, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusScreenLockWatcher::onOwnerChanged);

    for (const QString& name : std::as_const(m_lockerNames)) {
        m_filter.setOwner(name, ownerOf(m_sessionBus, name));
        // Any object path: the lockers do not agree on one.
        if (connectHook(m_sessionBus, m_sessionHooks,
                        {name, QString(), name, QStringLiteral("ActiveChanged"),
                         SLOT(onScreenSaverActiveChanged(QDBusMessage))}))
            m_screenSaversWatched = true;
    }
}

void DBusScreenLockWatcher::watchLogind()
{
    m_systemOwners = new QDBusServiceWatcher(kLogin1, m_systemBus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_systemOwners, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusScreenLockWatcher::onOwnerChanged);
    const QString owner = ownerOf(m_systemBus, kLogin1);
    m_filter.setOwner(kLogin1, owner);
    if (!owner.isEmpty())
        listenToOwnSession();
}

bool DBusScreenLockWatcher::listenToOwnSession()
{
    const QString path = findOwnSession();
    if (path.isEmpty())
        return false;
    const bool ok =
        connectHook(m_systemBus, m_systemHooks,
                    {kLogin1, path, kSessionInterface, QStringLiteral("Lock"), SLOT(onSessionLock(QDBusMessage))})
        && connectHook(m_systemBus, m_systemHooks,
                       {kLogin1, path, kSessionInterface, QStringLiteral("Unlock"), SLOT(onSessionUnlock(QDBusMessage))})
        && connectHook(m_systemBus, m_systemHooks,
                       {kLogin1, path, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                        SLOT(onSessionPropertiesChanged(QDBusMessage))});
    if (ok) {
        m_sessionPath = path;
        return true;
    }
    for (const Hook& h : std::as_const(m_systemHooks))
        m_systemBus.disconnect(h.service, h.path, h.interface, h.member, this, h.slot);
    m_systemHooks.clear();
    return false;
}

QString DBusScreenLockWatcher::findOwnSession()
{
    // Our own process's session first. A program started as a user service
    // belongs to none, so then the session named in our environment, and at
    // last logind's choice for the calling user ("auto").
    QList<std::pair<QString, QVariant>> lookups;
    lookups.append({QStringLiteral("GetSessionByPID"), QVariant::fromValue(quint32(QCoreApplication::applicationPid()))});
    const QString envSession = qEnvironmentVariable("XDG_SESSION_ID");
    if (!envSession.isEmpty())
        lookups.append({QStringLiteral("GetSession"), envSession});
    lookups.append({QStringLiteral("GetSession"), QStringLiteral("auto")});

    for (const auto& [method, argument] : lookups) {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogin1, kLogin1Path, kManagerInterface, method);
        call << argument;
        call.setAutoStartService(false);
        const QDBusMessage reply = m_systemBus.call(call, QDBus::Block, kSessionLookupTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            continue;
        const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool DBusScreenLockWatcher::connectHook(QDBusConnection& bus, QList<Hook>& hooks, const Hook& hook)
{
    // Naming the service already lets the bus drop other senders'
    // broadcasts. A signal addressed to us directly passes no match rule,
    // so report() checks the sender again all the same.
    if (!bus.connect(hook.service, hook.path, hook.interface, hook.member, this, hook.slot))
        return false;
    hooks.append(hook);
    return true;
}

void DBusScreenLockWatcher::onScreenSaverActiveChanged(const QDBusMessage& message)
{
    const QString name = message.interface();
    const QList<QVariant> args = message.arguments();
    if (!m_lockerNames.contains(name) || args.size() != 1 || args.constFirst().metaType() != QMetaType::fromType<bool>())
        return;
    report(name, message,
           args.constFirst().toBool() ? ScreenLockSignalFilter::Report::Locked : ScreenLockSignalFilter::Report::Unlocked);
}

void DBusScreenLockWatcher::onSessionLock(const QDBusMessage& message)
{
    if (message.path() == m_sessionPath)
        report(kLogin1, message, ScreenLockSignalFilter::Report::LockRequested);
}

void DBusScreenLockWatcher::onSessionUnlock(const QDBusMessage& message)
{
    if (message.path() == m_sessionPath)
        report(kLogin1, message, ScreenLockSignalFilter::Report::Unlocked);
}

void DBusScreenLockWatcher::onSessionPropertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (message.path() != m_sessionPath || args.size() < 2 || args.at(0).toString() != kSessionInterface)
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint == changed.constEnd() || hint->metaType() != QMetaType::fromType<bool>())
        return;
    report(kLogin1, message,
           hint->toBool() ? ScreenLockSignalFilter::Report::Locked : ScreenLockSignalFilter::Report::Unlocked);
}

void DBusScreenLockWatcher::onOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    m_filter.setOwner(name, newOwner);
    // logind came up after us (or came back): our session can be found now.
    if (name == kLogin1 && !newOwner.isEmpty() && m_sessionPath.isEmpty())
        listenToOwnSession();
}

void DBusScreenLockWatcher::report(const QString& name, const QDBusMessage& message,
                                   ScreenLockSignalFilter::Report report)
{
    // message.service() is the sender's unique name, stamped by the bus
    // daemon; the sender cannot choose it.
    if (m_filter.accept(name, message.service(), report))
        Q_EMIT screenLocked();
}

} // namespace quorvane
