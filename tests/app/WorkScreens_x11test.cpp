// Two monitors side by side on one X screen, as RandR shows them: the
// windows that follow no other window of ours open wholly on the monitor of
// the window the user works in, whichever monitor the pointer is on, and on
// the pointer's monitor when no window is active: the settings (also when
// asked for again from the other monitor), a toast, the paste-queue badge,
// a board panel that remembers no place, and a board item's preview.
#include "ComposedApp.h"
#include "FakeSessionInfo.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "app/AppDelegate.h"
#include "app/AppWiring.h"
#include "app/PasteQueue.h"
#include "app/QueueBadgeWindow.h"
#include "app/SettingsOpener.h"
#include "boards/BoardPanelFrame.h"
#include "boards/BoardSession.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "picker/actions/ItemTools.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/preview/PreviewWindowController.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/x11/X11FrontApplication.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/Motion.h"
#include "ui/Toast.h"

#include <QApplication>
#include <QPointer>
#include <QCursor>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowManagerSync.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Read by the test program's main() before the X server starts.
[[maybe_unused]] const bool kTwoMonitors = [] {
    qputenv("QUORVANE_TEST_MONITORS", "1920x1080+0+0 1920x1080+1920+0");
    return true;
}();

QScreen* screenAtX(int x)
{
    return QGuiApplication::screenAt(QPoint(x, 540));
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class WorkScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the X server was not split into two monitors";
        left = screenAtX(100);
        right = screenAtX(2000);
        ASSERT_TRUE(left && right && left != right);
        ASSERT_TRUE(front.isAvailable());
        Motion::setAnimationsOff(true);
        DiagnosticLogger::shared().setLogDirectory(dir.path());

        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("hasSetInitialLoginItem"), true);
        AppDelegate::Services s = quietServices(dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        s.programPath = QStringLiteral("/usr/bin/quorvane");
        s.spawn = [](const QString&, const QStringList&) { return true; };
        s.quit = [] {};
        app = ComposedApp(s);
        app->applicationDidFinishLaunching();
        BoardSession::shared().loadSampleBoard();
        // A toast stays while it is looked at.
        Toast::shared().setTimings({0, 600000, 0});

        editor = std::make_unique<ForeignClient>(helperPath(QStringLiteral("qvwindow")),
                                                 QStringList{QStringLiteral("--title"), QStringLiteral("Editor"),
                                                             QStringLiteral("--class"), QStringLiteral("Editor")},
                                                 QByteArray(), true);
        QByteArray out;
        ASSERT_TRUE(readOutputUntil(editor->process(), out, "window "));
        ASSERT_TRUE(readOutputUntil(editor->process(), out, "\n"));
        editorId = out.mid(out.indexOf("window ") + 7).split('\n').first().trimmed();
    }

    void TearDown() override
    {
        Toast::shared().setTimings({0, 0, 0});
        Toast::show(QString());
        waitUntil([] { return Toast::shared().shownWindow() == nullptr; });
        if (app.get()) {
            if (ItemTools* tools = app.wiring().itemTools())
                tools->preview().dismiss();
            QueueBadgeWindow::shared().dismiss();
        }
        app.reset();
        releaseProcessSingletons();
        Motion::setAnimationsOff(false);
    }

    // The editor is the active window, on the monitor that holds `at`.
    void workInEditorAt(const QPoint& at)
    {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::fromLatin1(editorId),
                                            QString::number(at.x()), QString::number(at.y())});
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::fromLatin1(editorId)});
        ASSERT_TRUE(waitUntil([&] {
            const auto active = front.frontmost();
            return active && QByteArray::number(active->windowId) == editorId
                   && QRect(at, QSize(1, 1)).intersects(active->geometry.adjusted(-60, -60, 60, 60));
        }, 60000)) << "the editor never became the active window at " << at.x() << "," << at.y();
    }

    // No window of the user's is active: the editor is gone. (The window
    // manager may then activate a window of its own, off every screen.)
    void workInNoWindow()
    {
        const QByteArray gone = editorId;
        editor.reset();
        ASSERT_TRUE(waitUntil([&] {
            const auto active = front.frontmost();
            return !active || QByteArray::number(active->windowId) != gone;
        }, 60000));
    }

    void pointerAt(const QPoint& at)
    {
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == at; }, 60000));
    }

    // Every window these tests open, once opened and placed.
    struct Opened {
        const char* what;
        std::function<QWidget*()> open;
    };
    QList<Opened> windows()
    {
        return {
            {"the settings", [this]() -> QWidget* {
                 app->openSettings();
                 return app->settingsOpener()->window();
             }},
            {"a toast", []() -> QWidget* {
                 // A new toast replaces the one shown, on the event loop.
                 const QPointer<QWidget> before = Toast::shared().shownWindow();
                 Toast::show(QStringLiteral("Saved"));
                 waitUntil([&] { return Toast::shared().shownWindow() && Toast::shared().shownWindow() != before; },
                           60000);
                 return Toast::shared().shownWindow();
             }},
            {"the queue badge", []() -> QWidget* {
                 PasteQueue::shared().start({ClipboardItem::makeText(QStringLiteral("one")),
                                             ClipboardItem::makeText(QStringLiteral("two"))});
                 QueueBadgeWindow::shared().show();
                 return QueueBadgeWindow::shared().window();
             }},
            {"a board panel with no remembered place", [this]() -> QWidget* {
                 BoardOverlayWindow::shared().close();
                 defaults.remove(BoardPanelFrame::settingsKey);
                 BoardOverlayWindow::shared().show();
                 return BoardOverlayWindow::shared().window();
             }},
            {"a board item's preview", [this]() -> QWidget* {
                 PreviewWindowController& preview = app.wiring().itemTools()->preview();
                 preview.show(BoardPreviewItem{QUuid::createUuid(), QStringLiteral("A prepared text"), {}, {}, {}},
                              dir.path());
                 return preview.window();
             }},
        };
    }

    // Opens each window and expects it wholly on `expected`.
    void expectEachWindowOn(QScreen* expected, const char* situation)
    {
        for (const Opened& window : windows()) {
            QPointer<QWidget> opened = window.open();
            ASSERT_TRUE(opened) << window.what;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(opened, 60000)) << window.what;
            // Where the window manager left it.
            ASSERT_TRUE(waitForWindowManager());
            ASSERT_TRUE(opened) << window.what;
            const QRect area = expected->geometry();
            EXPECT_TRUE(area.contains(opened->frameGeometry()))
                << window.what << " " << situation << ": at " << describe(opened->frameGeometry()).toStdString()
                << ", the monitor is " << describe(area).toStdString();
        }
    }

    QTemporaryDir dir;
    X11FrontApplication front;
    FakePasteboard pasteboard;
    FakeGlobalKeyboard keyboard;
    UserDefaults defaults;
    FakeSessionInfo session;
    LoginItem loginItem{dir.filePath(QStringLiteral("autostart"))};
    ComposedApp app;
    std::unique_ptr<ForeignClient> editor;
    QByteArray editorId;
    QScreen* left = nullptr;
    QScreen* right = nullptr;
};

TEST_F(WorkScreensTest, EachWindowOpensOnTheMonitorOfTheWindowInFrontNotThePointers)
{
    pointerAt(QPoint(300, 300));
    workInEditorAt(QPoint(2300, 200));
    expectEachWindowOn(right, "with the editor on the right monitor and the pointer on the left");

    // And back: the settings, already open, come over to the left.
    pointerAt(QPoint(3000, 700));
    workInEditorAt(QPoint(200, 200));
    expectEachWindowOn(left, "with the editor on the left monitor and the pointer on the right");
}

TEST_F(WorkScreensTest, WithNoWindowActiveEachOpensOnThePointersMonitor)
{
    workInNoWindow();
    pointerAt(QPoint(3000, 500));
    expectEachWindowOn(right, "with no active window and the pointer on the right");
}

} // namespace
