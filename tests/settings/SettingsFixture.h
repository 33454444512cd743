#pragma once

// The settings window and its tabs on fake ports: a store with an
// in-memory clipboard and settings file, an autostart folder, installed
// applications and a data folder of the test's own, and recorders for
// what the window asks of the desktop (toasts, links, dialogs).
#include "FakeSessionInfo.h"
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/Pasteboard.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/AboutTab.h"
#include "settings/BoardsSettingsTab.h"
#include "settings/ClipboardTab.h"
#include "settings/GeneralTab.h"
#include "settings/PrivacyTab.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsServices.h"
#include "settings/ShortcutsTab.h"
#include "settings/SnippetsTab.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvane::test {

class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture()
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        QDir().mkpath(applicationsDir());
        store = std::make_unique<ClipboardManager>(ClipboardManager::Services{
            &pasteboard, &front, &defaults, nullptr, supportDir(), quietStoreTimings()});
        services.store = store.get();
        services.defaults = &defaults;
        services.loginItem = &loginItem;
        services.programPath = QStringLiteral("/usr/bin/quorvane");
        services.session = &session;
        services.inputCheckIntervalMs = 20;
        services.applications = &applications;
        services.fileManager = &fileManager;
        services.supportDir = supportDir();
        services.logPath = DiagnosticLogger::shared().logPath();
        services.surroundingTextAvailable = [this] { return contextAvailable; };
        services.chooseApplication = [this](QWidget*) { return chosenApplication; };
        services.version = QStringLiteral("1.4.2");
        services.rerunSetup = [this] { ++rerunRequests; };
        services.showToast = [this](const QString& message) { toasts.append(message); };
        services.showProblem = [this](const QString& message) { problems.append(message); };
        services.openUrl = [this](const QUrl& url) { openedUrls.append(url); };
        services.showWarning = [this](QWidget*, const QString& message, const QString& informative) {
            warnings.append(message + QStringLiteral(": ") + informative);
        };
    }

    ~SettingsFixture() override { window.reset(); }

    QString supportDir() const { return dir.filePath(QStringLiteral("support")); }
    QString applicationsDir() const { return dir.filePath(QStringLiteral("applications")); }

    // An installed application, as its .desktop file.
    void install(const QString& id, const QString& name, const QString& extra = QString())
    {
        QFile f(QDir(applicationsDir()).filePath(id + QStringLiteral(".desktop")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n%3").arg(name, id, extra).toUtf8());
    }

    SettingsWindow& makeWindow()
    {
        window = std::make_unique<SettingsWindow>(services);
        return *window;
    }

    // Shows the window on `tab`, as a user would find it.
    SettingsWindow& showWindow(SettingsTab tab = SettingsTab::general)
    {
        if (!window)
            makeWindow();
        window->selectTab(tab);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), 30000))
            ADD_FAILURE() << "the settings window was never shown";
        QCoreApplication::processEvents();
        return *window;
    }

    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible()) << button->accessibleName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->accessibleName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Lets work queued for a later turn of the event loop run.
    static void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Another program copied `text` while `app` (a window class) was in
    // front, and the store's poll saw it.
    void copy(const QString& text, const QString& app = QStringLiteral("xterm"))
    {
        FrontApp front;
        front.windowId = 7;
        front.bundleId = app;
        front.name = app;
        copyIn(text, front);
    }

    // A copy of `text` made while `app` is in front.
    void copyIn(const QString& text, const FrontApp& app)
    {
        this->front.setFrontmost(app);
        PasteboardContents contents;
        contents.types = {QStringLiteral("text/plain")};
        contents.text = text;
        pasteboard.simulateCopy(contents);
        store->checkClipboard();
        // A copied text is judged on a worker thread before it is in.
        EXPECT_TRUE(waitUntil([&] { return !store->hasCapturesInProgress(); }));
    }

    // What settings.json holds under `key`, read back from the file once
    // every change made so far is written.
    std::optional<QVariant> stored(const QString& key)
    {
        defaults.flush();
        return UserDefaults(defaults.filePath()).object(key);
    }

    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults{dir.filePath(QStringLiteral("config/settings.json"))};
    std::unique_ptr<ClipboardManager> store;
    LoginItem loginItem{dir.filePath(QStringLiteral("autostart"))};
    FakeSessionInfo session;
    DesktopEntryIndex applications{QStringList{applicationsDir()}};
    FakeFileManager fileManager;
    bool contextAvailable = true;
    std::optional<DesktopEntry> chosenApplication;
    int rerunRequests = 0;
    QStringList toasts;
    QStringList problems; // toasts with the warning sign
    QList<QUrl> openedUrls;
    QStringList warnings;
    SettingsServices services;
    std::unique_ptr<SettingsWindow> window;
};

} // namespace quorvane::test
