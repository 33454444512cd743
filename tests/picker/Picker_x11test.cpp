// The picker against a real X session (Xvfb and openbox): it opens over
// another program's window, a pick with Down and Return lands in that
// program as a real paste, Escape or a click elsewhere closes it, and its
// dialogs are worked with the keyboard alone.
#include "ScratchBoardLibrary.h"
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "app/PasteLineHost.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "picker/SnippetEditorDialog.h"
#include "picker/state/PickerNavState.h"
#include "picker/PickerWindow.h"
#include "ui/KeyboardOwner.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11CompositorProbe.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11PointerWatcher.h"
#include "platform/x11/X11WindowDesktops.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Xlib last: its macros clash with names in the headers above.
#include "WindowManagerSync.h"
#include "X11Desktops.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

void xdotool(const QStringList& args)
{
    runTool(QStringLiteral("xdotool"), args);
}

// Switches desktops and waits until the window manager is through with
// the switch: it names the new desktop current, then shows and hides the
// windows, all before it answers a request sent after.
void switchToDesktop(Display* display, unsigned long desktop)
{
    xdotool({QStringLiteral("set_desktop"), QString::number(desktop)});
    ASSERT_TRUE(waitUntil([&] { return currentDesktop(display) == desktop; }, 60000));
    ASSERT_TRUE(waitForWindowManager());
}

// Counts the mouse button releases that reach this application's widgets.
struct ReleaseCounter : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
            ++count;
        return false;
    }
};

class PickerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        const ClipboardManager::Timings timings = quietStoreTimings();
        m_store = std::make_unique<ClipboardManager>(ClipboardManager::Services{
            &m_pasteboard, &m_front, &m_defaults, &Clock::system(), m_dir.path(), timings});
        QList<ClipboardItem> items;
        for (const char* text : {"first pick", "second pick", "third pick"})
            items.append(ClipboardItem::makeText(QString::fromUtf8(text)));
        m_store->setItems(items);

        PickerWindow::Services services;
        services.store = m_store.get();
        services.frontApplication = &m_front;
        services.pointerWatcher = &m_pointer;
        services.compositor = &m_compositor;
        services.desktops = &m_desktops;
        services.defaults = &m_defaults;
        services.boards.library = m_boards.get();
        services.keyboard = &m_keyboardOwner;
        m_picker = std::make_unique<PickerWindow>(services);
        m_picker->setPaster([this](const PasteboardPayload& payload, const KeyboardOwner::Place& place, quint64 inputTime) {
            return m_pastes.paste(PasteRequest::Kind::pick, [payload]() -> PasteContent { return payload; }, place,
                                  inputTime);
        });
        m_picker->onDismiss = [this](quint64) { ++m_dismissals; };
    }

    // The paste target, with the keyboard.
    void startTarget()
    {
        m_target = std::make_unique<ForeignClient>(helperPath(QStringLiteral("qvpastetarget")), QStringList{},
                                                   QByteArray{}, true);
        ASSERT_TRUE(waitFor("ready"));
    }

    bool waitFor(const QByteArray& line, int ms = 60000)
    {
        return waitUntil([&] {
            m_targetOut += m_target->process().readAllStandardOutput();
            return m_targetOut.contains(line);
        }, ms);
    }

    void openPicker()
    {
        m_picker->showPicker();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == m_picker->window(); }, 60000))
            << "the picker takes the keyboard";
        // The window manager may hand over the keyboard before the window's
        // placed size has come back from the server; the clicks below aim
        // at that size. (The picker has no frame of the manager's, and Qt
        // may keep margins it read while the manager was still taking the
        // window in: its own geometry is the one to trust.)
        ASSERT_TRUE(waitUntil([&] { return m_picker->window()->geometry().height() > 100; }, 60000))
            << "the picker has its size; it has " << m_picker->window()->geometry().width() << "x"
            << m_picker->window()->geometry().height() << ", visible " << m_picker->window()->isVisible()
            << ", window id " << m_picker->window()->winId();
    }

    QString log()
    {
        DiagnosticLogger::shared().flush();
        QFile f(DiagnosticLogger::shared().logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    X11Pasteboard m_pasteboard;
    X11FrontApplication m_front;
    KeyboardOwner m_keyboardOwner{&m_front};
    X11GlobalKeyboard m_keyboard;
    X11PointerWatcher m_pointer;
    X11CompositorProbe m_compositor;
    X11WindowDesktops m_desktops;
    UserDefaults m_defaults;
    std::unique_ptr<ClipboardManager> m_store;
    PasteLineHost m_pastes{m_keyboard, m_pasteboard, &m_keyboardOwner};
    test::ScratchBoardLibrary m_boards;
    std::unique_ptr<PickerWindow> m_picker;
    std::unique_ptr<ForeignClient> m_target;
    QByteArray m_targetOut;
    int m_dismissals = 0;
};

TEST_F(PickerX11Test, DownAndReturnPasteTheChosenItemIntoTheWindowUnderThePicker)
{
    startTarget();
    openPicker();
    ASSERT_TRUE(m_picker->previousApp().has_value());
    EXPECT_EQ(m_picker->previousApp()->pid, m_target->process().processId()) << "the target is where to paste";

    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor("text second pick")) << m_targetOut.constData();
    EXPECT_FALSE(m_picker->window()->isVisible());
    EXPECT_EQ(m_dismissals, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=select")));
}

TEST_F(PickerX11Test, EscapeClosesThePicker)
{
    startTarget();
    openPicker();
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !m_picker->window()->isVisible(); }, 60000));
    EXPECT_EQ(m_dismissals, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=esc")));
    EXPECT_FALSE(m_targetOut.contains("text ")) << "nothing was pasted";
}

TEST_F(PickerX11Test, AClickInsideKeepsThePickerAndAClickOutsideClosesIt)
{
    startTarget();
    openPicker();
    const QRect frame = m_picker->window()->geometry();

    // The click inside reaches the picker twice: through the desktop-wide
    // pointer watcher, which decides about clicks outside, and as the
    // window's own mouse events. Once both are in, whatever it would
    // have done to the picker is done.
    QSignalSpy watched(&m_pointer, &PointerWatcher::buttonPressed);
    ReleaseCounter released;
    qApp->installEventFilter(&released);
    const QPoint inside = frame.center() + QPoint(0, frame.height() / 3);
    xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return watched.count() >= 1 && released.count >= 1; }, 60000))
        << "presses seen desktop-wide " << watched.count() << ", releases in our windows " << released.count
        << ", picker at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << ", now " << m_picker->window()->geometry().height() << " high, click at " << inside.x() << ","
        << inside.y();
    qApp->removeEventFilter(&released);
    EXPECT_TRUE(m_picker->window()->isVisible())
        << "the click at " << inside.x() << "," << inside.y() << " closed it; the log says: "
        << log().split(QLatin1Char('\n')).filter(QStringLiteral("PICKER")).join(QStringLiteral(" / ")).toStdString();

    xdotool({QStringLiteral("mousemove"), QString::number(frame.left() - 40), QString::number(frame.top() - 40),
             QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return !m_picker->window()->isVisible(); }, 60000));
    EXPECT_EQ(m_dismissals, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_CLOSE | reason=click-outside")));
}

TEST_F(PickerX11Test, AMenuEntryOutsideThePickerIsChosenAndThePickerStays)
{
    startTarget();
    openPicker();
    const QRect frame = m_picker->window()->geometry();
    QMenu menu;
    int chosen = 0;
    QAction* entry = menu.addAction(QStringLiteral("Clear Last 15 Minutes"));
    QObject::connect(entry, &QAction::triggered, [&] { ++chosen; });
    // Mostly beyond the picker's right edge, as a header menu can reach.
    menu.popup(QPoint(frame.right() - 20, frame.top() + 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_TRUE(waitForWindowManager()) << "the window manager has placed the menu";
    const QRect at = menu.actionGeometry(entry).translated(menu.pos());
    const QPoint outside(std::max(at.center().x(), frame.right() + 30), at.center().y());
    ASSERT_TRUE(at.contains(outside));

    // As in the test above: once the pointer watcher has seen the press,
    // whatever it would have done to the picker is done.
    QSignalSpy watched(&m_pointer, &PointerWatcher::buttonPressed);
    xdotool({QStringLiteral("mousemove"), QString::number(outside.x()), QString::number(outside.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return chosen == 1 && watched.count() >= 1; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_picker->window()->isVisible());
    EXPECT_EQ(m_dismissals, 0);
}

TEST_F(PickerX11Test, AClickOnTheTitleBarOfAWindowOfOursKeepsThePicker)
{
    startTarget();
    openPicker();
    const QRect frame = m_picker->window()->geometry();
    // Titled, as the item preview is; the window manager draws its frame.
    QWidget preview(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    preview.setWindowTitle(QStringLiteral("Image.png"));
    preview.setGeometry(frame.right() + 10, frame.top() + 60, 180, 120);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ASSERT_TRUE(waitUntil([&] { return preview.geometry().top() - preview.frameGeometry().top() > 4; }, 30000))
        << "the window manager framed the window";
    const QPoint titleBar(preview.geometry().center().x(),
                          (preview.frameGeometry().top() + preview.geometry().top()) / 2);

    QSignalSpy watched(&m_pointer, &PointerWatcher::buttonPressed);
    xdotool({QStringLiteral("mousemove"), QString::number(titleBar.x()), QString::number(titleBar.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return watched.count() >= 1; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_picker->window()->isVisible());
    EXPECT_EQ(m_dismissals, 0);
}

TEST_F(PickerX11Test, TheSnippetEditorIsSavedWithTabAndReturnAlone)
{
    m_store->addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello there"), std::nullopt);
    startTarget();
    openPicker();
    const PickerTab tab = m_picker->navState().activeTab();
    m_picker->view()->model().editSnippet(m_store->pinnedItems().first().id);
    const auto editor = [&] {
        return qobject_cast<SnippetEditorDialog*>(m_picker->view()->dialogOverlay()->dialog());
    };
    ASSERT_TRUE(waitUntil([&] { return editor() && editor()->isVisible(); }, 60000));

    // The editor opens with the keyboard in the name: Ctrl+A selects it, so
    // typing replaces it.
    ASSERT_TRUE(waitUntil([&] { return editor()->nameField()->hasFocus(); }, 60000));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("Welcome")});
    ASSERT_TRUE(waitUntil([&] { return editor()->nameField()->text() == QStringLiteral("Welcome"); }, 60000))
        << editor()->nameField()->text().toStdString();
    // On past the text, the colours and Cancel to Save, and Return presses it.
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
             QStringLiteral("Tab")});
    ASSERT_TRUE(waitUntil([&] { return editor()->saveButton()->hasFocus(); }, 60000));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return m_store->pinnedItems().first().title == QStringLiteral("Welcome"); }, 60000));
    EXPECT_EQ(m_store->pinnedItems().first().content, QStringLiteral("Hello there"));
    EXPECT_FALSE(editor());
    EXPECT_TRUE(m_picker->window()->isVisible());
    EXPECT_EQ(m_picker->navState().activeTab(), tab) << "no Tab went to the tabs";

    // The keyboard is the picker's again: Escape closes the picker, and
    // nothing was pasted on the way.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !m_picker->window()->isVisible(); }, 60000));
    QCoreApplication::processEvents();
    m_targetOut += m_target->process().readAllStandardOutput();
    EXPECT_FALSE(m_targetOut.contains("text ")) << m_targetOut.constData();
}

TEST_F(PickerX11Test, ThePickerShowsOverWhicheverDesktopIsCurrent)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    startTarget();
    openPicker();
    const unsigned long picker = m_picker->window()->winId();
    EXPECT_TRUE(waitUntil([&] { return netWmDesktop(display, picker) == 0xFFFFFFFFUL; }, 60000));
    switchToDesktop(display, 2);
    EXPECT_TRUE(isViewable(display, picker));

    // Opened again from another desktop, after the manager forgot it.
    m_picker->hidePicker();
    ASSERT_TRUE(waitUntil([&] { return !isViewable(display, picker); }, 60000));
    switchToDesktop(display, 1);
    m_picker->showPicker();
    EXPECT_TRUE(waitUntil([&] { return isViewable(display, picker); }, 60000));
    EXPECT_TRUE(waitUntil([&] { return netWmDesktop(display, picker) == 0xFFFFFFFFUL; }, 60000));
    switchToDesktop(display, 0);
    EXPECT_TRUE(isViewable(display, picker));
    XCloseDisplay(display);
}

} // namespace
