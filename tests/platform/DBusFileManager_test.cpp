// Folders open in the desktop's handler; a file is shown selected by the
// file manager on the session bus, and where none answers, its folder
// opens instead. Runs against a private bus with a file manager of the
// test's own.
#include "PrivateBus.h"
#include "TestEnvironment.h"
#include "platform/dbus/DBusFileManager.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QThread>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::PrivateBus;

namespace {

// The file manager's interface, as far as showing items goes.
class FakeFileManagerService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Set by a test to make ShowItems() answer with an error; shown then stays as it was.
    bool fails = false;
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&)
    {
        if (fails) {
            // sendErrorReply() answers the call itself, so the caller receives this error in place
            // of the usual empty reply.
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("cannot show"));
            return;
        }
        shown.append(uris);
    }
};

class DBusFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (quorvane::test::daemonProgram().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        QString error;
        ASSERT_TRUE(bus.start(&error)) << error.toStdString();
        // The manager and the fake service use separate connections, so calls pass through the bus
        // daemon as they would between two programs.
        client = std::make_unique<QDBusConnection>(bus.connect());
        // Stands in for the desktop's handler: it records the URL and reports success, so no real
        // window opens.
        manager = std::make_unique<DBusFileManager>(*client, [this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }

    // Serves the file manager on a connection of its own.
    bool serve()
    {
        service = std::make_unique<QDBusConnection>(bus.connect());
        // The object is exported before the name is taken, so whoever sees the name can already
        // call the object.
        return service->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                       QDBusConnection::ExportAllSlots)
               && service->registerService(DBusFileManager::serviceName());
    }

    // Declared first and therefore destroyed last, after the connections and the manager that use
    // it.
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<DBusFileManager> manager;
    FakeFileManagerService fileManager;
    QList<QUrl> opened;
};

TEST_F(DBusFileManagerTest, AFolderOpensInTheDesktopsHandler)
{
    EXPECT_TRUE(manager->openFolder(QStringLiteral("/home/sam/.local/share/Quorvane")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/sam/.local/share/Quorvane"))});
}

TEST_F(DBusFileManagerTest, TheFileManagerShowsTheFileSelected)
{
    ASSERT_TRUE(serve());
    EXPECT_TRUE(manager->revealFile(QStringLiteral("/data/Quorvane/quorvane.log")));
    // The fake runs in the test's own thread, so the call is waited for instead of being expected
    // as soon as revealFile() returns.
    EXPECT_TRUE(quorvane::test::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QStringList{QStringLiteral("file:///data/Quorvane/quorvane.log")});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DBusFileManagerTest, WithoutAFileManagerOrWhenItFailsTheFolderOpens)
{
    // Nobody owns the service name yet, and the folder is already open when the call returns:
    // /data/Quorvane for /data/Quorvane/quorvane.log.
    EXPECT_TRUE(manager->revealFile(QStringLiteral("/data/Quorvane/quorvane.log")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/Quorvane"))});

    // Emptied so that the wait below can only be met by the second fallback.
    opened.clear();
    fileManager.fails = true;
    ASSERT_TRUE(serve());
    // The result is true although showing will fail: the error comes back later, and the folder is
    // opened then.
    EXPECT_TRUE(manager->revealFile(QStringLiteral("/data/Quorvane/quorvane.log")));
    EXPECT_TRUE(quorvane::test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/Quorvane"))});
}

} // namespace

#include "DBusFileManager_test.moc"
