// The tool windows over the picker (the item preview, the colour picker),
// on a real desktop (Xvfb and openbox): the program put together as at
// start, on the X11 ports, opened by a held Ctrl+V over an xterm holding
// a half-typed command, with the settings window open elsewhere.
// A tool window that closes hands the keyboard back to the picker, never
// to the xterm, which gets nothing but the pick.
#include "ComposedApp.h"
#include "FakeSessionInfo.h"
#include "RawXterm.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "Xdotool.h"
#include "app/AppDelegate.h"
#include "app/KeyboardMonitor.h"
#include "app/SettingsOpener.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/PickerRowDelegate.h"
#include "picker/PickerView.h"
#include "picker/PickerWindow.h"
#include "picker/actions/ColorPickerPanel.h"
#include "picker/actions/ItemTools.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/preview/PreviewWindowController.h"
#include "picker/state/PickerNavState.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11CompositorProbe.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11PointerWatcher.h"
#include "platform/x11/X11WindowDesktops.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/NativeWindowId.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

void pointerTo(const QPoint& at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// The window the window manager calls active, as an X window id.
quint64 activeWindow()
{
    int rc = -1;
    const QByteArray out = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &rc);
    return rc == 0 ? out.trimmed().toULongLong() : 0;
}

class PickerToolWindowsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("hasSeenHoldCmdVHint"), true);
        AppDelegate::Services s = quietServices(m_dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.pointerWatcher = &pointer;
        s.compositor = &compositor;
        s.windowDesktops = &desktops;
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        app = ComposedApp(s);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        ASSERT_TRUE(app->keyMonitor() && app->keyMonitor()->isMonitoring());

        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        image = ClipboardItem::makeImage(ImageHandle::fromImage(picture));
        app->clipboardManager()->setItems({ClipboardItem::makeText(QStringLiteral("picked words")), image});
    }
    void TearDown() override
    {
        app.reset();
        releaseProcessSingletons();
    }

    PickerWindow* picker() const { return app->pickerWindow(); }
    // The log's lines about handing the keyboard over, for a failure.
    QString handOverLog() const
    {
        QString out;
        for (const QFileInfo& file : QDir(m_dir.path()).entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile log(file.filePath());
            if (!log.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
                if (line.contains(QStringLiteral("KEYBOARD_HANDOVER")) || line.contains(QStringLiteral("GUI_STALL")))
                    out += line + QStringLiteral(" / ");
        }
        return out;
    }
    PreviewWindowController& preview() const { return app->itemTools()->preview(); }
    bool pickerHasKeyboard() const
    {
        return picker() && QApplication::activeWindow() == picker()->window()
               && activeWindow() == nativeWindowId(*picker()->window());
    }

    // Holds Ctrl+V over the xterm until the picker has the keyboard.
    void openPicker(RawXterm& xterm)
    {
        ASSERT_TRUE(xterm.activate());
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        const bool shown = waitUntil([&] { return picker() && PickerWindow::isOnScreen(); }, 60000);
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
        ASSERT_TRUE(shown);
        ASSERT_TRUE(picker()->previousApp());
        ASSERT_EQ(picker()->previousApp()->windowId, xterm.window().toULongLong()) << "opened over the xterm";
        ASSERT_TRUE(waitUntil([&] { return pickerHasKeyboard(); }, 60000))
            << "the picker takes the keyboard; active: " << activeWindow()
            << ", picker: " << nativeWindowId(*picker()->window()) << "; " << handOverLog().toStdString();
        ASSERT_TRUE(waitUntil([&] { return picker()->window()->geometry().height() > 100; }, 60000));
    }

    // Where a button of the image row's bar is on the screen now.
    std::optional<QPoint> imageButton(RowButton button) const
    {
        PickerListView* list = picker()->view()->listView();
        for (int i = 0; i < list->listModel().rowCount(); ++i) {
            const PickerListEntry* entry = list->listModel().entry(i);
            if (!entry->row || !entry->row->item() || entry->row->item()->id != image.id)
                continue;
            const std::optional<QRect> at = list->rowDelegate().buttonRect(*entry, list->entryRect(i), button);
            return at ? std::optional<QPoint>(list->viewport()->mapToGlobal(at->center())) : std::nullopt;
        }
        return std::nullopt;
    }
    // A button of the image row's bar, pressed with the pointer, once the
    // list has measured its rows: a row measured as it is first drawn
    // moves those below it.
    void pressImageButton(RowButton button)
    {
        std::optional<QPoint> at;
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<QPoint> now = imageButton(button);
            const bool still = now && now == at;
            at = now;
            if (now)
                pointerTo(*now);
            return still;
        }, 60000));
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    void pressEyeButton()
    {
        pressImageButton(RowButton::preview);
        ASSERT_TRUE(waitUntil([&] { return preview().isShowing() && preview().window()->isActiveWindow(); }, 60000))
            << "the preview opens with the keyboard";
    }

    // The xterm with a half-typed command, and the settings window open.
    void setTheScene(RawXterm& xterm, const QByteArray& command)
    {
        ASSERT_TRUE(xterm.activate());
        xdotool({QStringLiteral("type"), QString::fromLatin1(command)});
        ASSERT_TRUE(xterm.waitBytes(command)) << xterm.bytes().constData();
        app->openSettings();
        // It takes the keyboard once mapped: only then is the keyboard the
        // xterm's again for good.
        ASSERT_TRUE(waitUntil([&] {
            return app->settingsOpener()->window() && app->settingsOpener()->window()->isActiveWindow();
        }, 60000));
    }

    QTemporaryDir m_dir;
    X11Pasteboard pasteboard;
    X11FrontApplication front;
    X11GlobalKeyboard keyboard;
    X11PointerWatcher pointer;
    X11CompositorProbe compositor;
    X11WindowDesktops desktops;
    UserDefaults defaults;
    FakeSessionInfo session;
    LoginItem loginItem{m_dir.path() + QStringLiteral("/autostart")};
    ComposedApp app;
    ClipboardItem image;
};

// How the user closes the preview.
struct Closing {
    const char* name;
    std::function<void(PreviewWindow&)> close;
};

TEST_F(PickerToolWindowsX11Test, AClosedPreviewLeavesTheKeyboardWithThePickerNotTheProgramBeneath)
{
    const QByteArray command = "echo hi";
    RawXterm xterm;
    setTheScene(xterm, command);

    const QList<Closing> closings = {
        {"Space", [](PreviewWindow&) { xdotool({QStringLiteral("key"), QStringLiteral("space")}); }},
        {"its close button",
         [](PreviewWindow& window) {
             // The window manager draws the button at the right end of the
             // title bar.
             const QRect frame = window.frameGeometry();
             const QPoint close(frame.right() - 8, (frame.top() + window.geometry().top()) / 2);
             pointerTo(close);
             xdotool({QStringLiteral("click"), QStringLiteral("1")});
         }},
    };
    for (const Closing& closing : closings) {
        SCOPED_TRACE(closing.name);
        openPicker(xterm);
        pressEyeButton();
        closing.close(*preview().window());
        ASSERT_TRUE(waitUntil([&] { return !preview().isShowing() && !preview().window()->isVisible(); }, 60000));
        EXPECT_TRUE(waitUntil([&] { return pickerHasKeyboard(); }, 60000))
            << "active: " << activeWindow() << ", picker: " << nativeWindowId(*picker()->window())
            << ", xterm: " << xterm.window().constData();
        EXPECT_TRUE(PickerWindow::isOnScreen());

        // Keys still move the picker's highlight.
        xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        EXPECT_TRUE(waitUntil([&] { return picker()->navState().isUsingKeyboard(); }, 60000));
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        ASSERT_TRUE(waitUntil([&] { return !PickerWindow::isOnScreen(); }, 60000));
    }

    // The digit picks: the xterm gets the half-typed command and the pick,
    // and not one key besides.
    openPicker(xterm);
    pressEyeButton();
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(waitUntil([&] { return pickerHasKeyboard(); }, 60000));
    xdotool({QStringLiteral("key"), QStringLiteral("1")});
    EXPECT_TRUE(xterm.waitBytes(command + "picked words")) << xterm.bytes().constData();
}

TEST_F(PickerToolWindowsX11Test, TheColourPickerClosedAfterAPickLeavesTheKeyboardWithThePicker)
{
    const QByteArray command = "echo hi";
    const QString colour = QColor(Qt::darkCyan).name(QColor::HexRgb).toUpper(); // the picture's one colour
    RawXterm xterm;
    setTheScene(xterm, command);

    openPicker(xterm);
    pressImageButton(RowButton::pickColor);
    ColorPickerPanel& colours = app->itemTools()->colorPicker();
    ASSERT_TRUE(waitUntil([&] { return colours.panel() && colours.panel()->isActiveWindow(); }, 60000))
        << "the colour picker opens with the keyboard";
    pointerTo(colours.panel()->mapToGlobal(colours.panel()->rect().center()));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // It closes a moment after the pick, which is the newest item then.
    ASSERT_TRUE(waitUntil([&] { return !colours.isPanelVisible(); }, 60000));
    EXPECT_TRUE(waitUntil([&] { return pickerHasKeyboard(); }, 60000))
        << "active: " << activeWindow() << ", picker: " << nativeWindowId(*picker()->window())
        << ", xterm: " << xterm.window().constData();
    ASSERT_EQ(app->clipboardManager()->items().first().content, colour);
    xdotool({QStringLiteral("key"), QStringLiteral("1")});
    EXPECT_TRUE(xterm.waitBytes(command + colour.toLatin1())) << xterm.bytes().constData();
}

} // namespace
