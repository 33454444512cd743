// Dragging rows out of the picker into another program's window, against a
// real X session (Xvfb and openbox): the pointer is moved by xdotool as a
// user's hand would, the drop goes through the desktop's drag-and-drop
// protocol, and the window beneath (a helper that takes every drop and
// says what it got) receives the picture as a PNG file it can read.
#include "ScratchBoardLibrary.h"
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "picker/PickerDragOut.h"
#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/PickerView.h"
#include "picker/PickerWindow.h"
#include "ui/KeyboardOwner.h"
#include "platform/Clock.h"
#include "platform/ImageHandle.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11CompositorProbe.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11PointerWatcher.h"
#include "platform/x11/X11WindowDesktops.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Xlib last: its macros clash with names in the headers above.
#include "WindowManagerSync.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

void xdotool(const QStringList& args)
{
    runTool(QStringLiteral("xdotool"), args);
}

void moveTo(const QPoint& at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// Where the top-left corner of `window` is on the screen, as the X server
// has it.
QPoint onScreen(QWidget* window)
{
    const QByteArray out = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                                               QString::number(window->winId())});
    QPoint origin;
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("X="))
            origin.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            origin.setY(line.mid(2).toInt());
    }
    return origin;
}

QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QPainter painter(&image);
    painter.fillRect(QRect(8, 8, 20, 20), Qt::yellow);
    return image;
}

class PickerDragOutX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        m_store = std::make_unique<ClipboardManager>(ClipboardManager::Services{
            &m_pasteboard, &m_front, &m_defaults, &Clock::system(), m_dir.path(), quietStoreTimings()});
        m_store->setItems({ClipboardItem::makeImage(ImageHandle::fromImage(picture())),
                           ClipboardItem::makeText(QStringLiteral("words to drag"))});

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
        m_picker->setPaster(
            [](const PasteboardPayload&, const KeyboardOwner::Place&, quint64) { return std::vector<quint64>(); });
    }

    void TearDown() override
    {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // The drop target's lines so far.
    QByteArray targetSaid()
    {
        m_targetOut += m_target->process().readAllStandardOutput();
        return m_targetOut;
    }
    bool targetSays(const QByteArray& text, int ms = 60000)
    {
        return waitUntil([&] { return targetSaid().contains(text); }, ms);
    }

    // Starts the drop target and returns where it is on the screen.
    QRect startTarget()
    {
        m_target = std::make_unique<ForeignClient>(helperPath(QStringLiteral("qvdroptarget")), QStringList{});
        if (!targetSays("ready "))
            return {};
        const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("ready (-?\\d+) (-?\\d+) (\\d+) (\\d+)"))
                                               .match(QString::fromUtf8(m_targetOut));
        return QRect(at.captured(1).toInt(), at.captured(2).toInt(), at.captured(3).toInt(), at.captured(4).toInt());
    }

    // Presses on the row showing `text`, then drags it over `target` and
    // lets go once the target says the drop is taken there. The steps
    // after the press run inside the drag's own event loop, as it waits
    // for the drop.
    void dragRowOnto(const QString& text, const QRect& target)
    {
        PickerListView& list = *m_picker->view()->listView();
        int row = -1;
        for (int i = 0; i < list.listModel().rowCount(); ++i)
            if (PickerListModel::entryText(*list.listModel().entry(i)) == text)
                row = i;
        if (row < 0) {
            ADD_FAILURE() << "no row " << text.toStdString();
            return;
        }
        // Where the X server has the row: Qt may not have heard yet where
        // the window manager put the picker.
        QWidget* window = m_picker->window();
        const QPoint from = onScreen(window) + list.viewport()->mapTo(window, list.entryRect(row).center());
        bool over = false;
        bool entered = false;
        list.dragOut().setRunner([&](QDrag& drag, Qt::DropActions actions) {
            // Over the target, nudged until it says the drop is taken
            // there; then the button goes up.
            QTimer steps;
            int nudges = 0;
            QObject::connect(&steps, &QTimer::timeout, [&] {
                if (targetSaid().contains("over\n")) {
                    entered = true;
                    steps.stop();
                    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
                    return;
                }
                moveTo(target.center() + QPoint(nudges % 2, 0));
                ++nudges;
            });
            steps.start(50);
            return drag.exec(actions, Qt::CopyAction);
        });
        // The picker is dismissed once a drag out of it is over.
        QObject::connect(&AppNotifications::shared(), &AppNotifications::dismissPicker, m_picker.get(),
                         [&] { over = true; }, Qt::SingleShotConnection);
        moveTo(from);
        EXPECT_TRUE(waitUntil([&] { return list.hoveredRow() == row; }, 60000));
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        // A few steps past the threshold, as a hand starts a drag.
        for (int step = 1; step <= 3; ++step)
            moveTo(from + QPoint(0, 4 * step));
        EXPECT_TRUE(waitUntil([&] { return over; }, 60000)) << "the drag never ended";
        EXPECT_TRUE(entered) << "the target never saw the drag: " << m_targetOut.constData();
    }

    QTemporaryDir m_dir;
    X11Pasteboard m_pasteboard;
    X11FrontApplication m_front;
    KeyboardOwner m_keyboardOwner{&m_front};
    X11PointerWatcher m_pointer;
    X11CompositorProbe m_compositor;
    X11WindowDesktops m_desktops;
    UserDefaults m_defaults;
    std::unique_ptr<ClipboardManager> m_store;
    test::ScratchBoardLibrary m_boards;
    std::unique_ptr<PickerWindow> m_picker;
    std::unique_ptr<ForeignClient> m_target;
    QByteArray m_targetOut;
};

TEST_F(PickerDragOutX11Test, AnImageRowDroppedOnAWindowThatTakesFilesDeliversAReadablePng)
{
    const QRect target = startTarget();
    ASSERT_TRUE(target.isValid()) << m_targetOut.constData() << m_target->process().errorString().toStdString();
    m_picker->showPicker();
    ASSERT_TRUE(waitUntil([&] { return m_picker->window()->isVisible(); }, 60000));
    // The picker must not cover the target.
    const QRect picker = m_picker->window()->geometry();
    if (picker.intersects(target))
        m_picker->window()->move(target.right() + 40, picker.top());
    // Where Qt has the picker is where the window manager has put it.
    ASSERT_TRUE(waitForWindowManager());

    dragRowOnto(QStringLiteral("Image \u2014 64 \u00D7 48"), target);
    ASSERT_TRUE(targetSays("drop copy")) << m_targetOut.constData();
    EXPECT_TRUE(targetSays("png 64x48")) << m_targetOut.constData();
    EXPECT_TRUE(targetSaid().contains("enter ") && targetSaid().contains("text/uri-list"))
        << m_targetOut.constData();
    EXPECT_FALSE(m_picker->window()->isVisible()) << "the picker closes after the drag";
}

TEST_F(PickerDragOutX11Test, ATextRowDroppedOnAnotherWindowDeliversItsText)
{
    const QRect target = startTarget();
    ASSERT_TRUE(target.isValid()) << m_targetOut.constData() << m_target->process().errorString().toStdString();
    m_picker->showPicker();
    ASSERT_TRUE(waitUntil([&] { return m_picker->window()->isVisible(); }, 60000));
    const QRect picker = m_picker->window()->geometry();
    if (picker.intersects(target))
        m_picker->window()->move(target.right() + 40, picker.top());
    // Where Qt has the picker is where the window manager has put it.
    ASSERT_TRUE(waitForWindowManager());

    dragRowOnto(QStringLiteral("words to drag"), target);
    ASSERT_TRUE(targetSays("drop copy")) << m_targetOut.constData();
    EXPECT_TRUE(targetSays("text words to drag")) << m_targetOut.constData();
}

} // namespace
