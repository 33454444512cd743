#pragma once

#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>
#include <functional>

namespace quorvane {

// Folders open in the desktop's default handler for them. A file is shown
// selected by the file manager that serves org.freedesktop.FileManager1 on
// the session bus (running or startable); where none does, or it answers
// with an error, its folder opens instead.
class DBusFileManager : public QObject, public FileManager {
    Q_OBJECT
public:
    // How a location is handed to the desktop; QDesktopServices by default.
    using UrlOpener = std::function<bool(const QUrl& url)>;

    explicit DBusFileManager(QObject* parent = nullptr);
    DBusFileManager(const QDBusConnection& sessionBus, UrlOpener openUrl, QObject* parent = nullptr);

    bool openFolder(const QString& path) override;
    bool revealFile(const QString& path) override;

    static QString serviceName() { return QStringLiteral("org.freedesktop.FileManager1"); }

private:
    bool fileManagerAvailable();

    QDBusConnection m_bus;
    UrlOpener m_openUrl;
};

} // namespace quorvane
