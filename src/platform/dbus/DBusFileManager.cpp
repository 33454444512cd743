/*
 * Opens folders through a replaceable URL opener and asks the session bus's file manager to select
 * a file. revealFile first checks that the service runs or can be started, then sends its request
 * without waiting; a missing service and a later error both end in openFolder on the parent
 * folder.
 */
#include "platform/dbus/DBusFileManager.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace quorvane {

DBusFileManager::DBusFileManager(QObject* parent)
    : DBusFileManager(QDBusConnection::sessionBus(), nullptr, parent)
{
}

// An empty opener, such as the delegating constructor passes, is replaced here, so m_openUrl can
// be called unchecked.
DBusFileManager::DBusFileManager(const QDBusConnection& sessionBus, UrlOpener openUrl, QObject* parent)
    : QObject(parent)
    , m_bus(sessionBus)
    , m_openUrl(openUrl ? std::move(openUrl) : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
{
}

bool DBusFileManager::openFolder(const QString& path)
{
    return m_openUrl(QUrl::fromLocalFile(path));
}

bool DBusFileManager::fileManagerAvailable()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    if (m_bus.interface()->isServiceRegistered(serviceName()))
        return true;
    // Covers a service that is not running yet but that the bus can start; this call blocks for at
    // most two seconds, and a failed reply counts as unavailable.
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")), QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().first().toStringList().contains(serviceName());
}

bool DBusFileManager::revealFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!fileManagerAvailable())
        return openFolder(folder);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), QStringLiteral("/org/freedesktop/FileManager1"),
                                                       serviceName(), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Not waited for: a file manager that is still starting may take a while.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 10000), this);
    QPointer<DBusFileManager> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, watcher, folder] {
        watcher->deleteLater();
        if (self && watcher->isError())
            self->openFolder(folder);
    });
    // True means only that the request was sent; an error that comes later opens the folder
    // instead of reaching the caller.
    return true;
}

} // namespace quorvane
