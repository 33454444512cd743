// On a real X server a toast neither takes the keyboard from the window in
// front nor catches clicks meant for what lies beneath it.
#include "platform/x11/X11CompositorProbe.h"
#include "ui/Toast.h"
#include "ui/ToastWindow.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "WindowManagerSync.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

class ClickCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

const QList<Toast::Style> kStyles{Toast::Style::checkmark, Toast::Style::dragNotice};

const char* styleName(Toast::Style style)
{
    return style == Toast::Style::checkmark ? "checkmark" : "drag notice";
}

// The compositor port the program hands the toast (no compositor runs here),
// for as long as a test runs: its connection closes before the test's X
// server goes.
class ProbedToast {
public:
    ProbedToast() { Toast::shared().setCompositor(&m_compositor); }
    ~ProbedToast() { Toast::shared().setCompositor(nullptr); }

private:
    X11CompositorProbe m_compositor;
};

// The toast's window once the X server shows it.
QWidget* shownToast(const QString& message, Toast::Style style)
{
    Toast::show(message, style);
    if (!waitUntil([] { return Toast::shared().shownWindow() != nullptr; }))
        return nullptr;
    QWidget* toast = Toast::shared().shownWindow();
    return QTest::qWaitForWindowExposed(toast, 60000) ? toast : nullptr;
}

void waitUntilGone()
{
    for (Toast::Style style : kStyles)
        Toast::shared().setTimings({0, 0, 0}, style);
    Toast::show(QString());
    waitUntil([] { return Toast::shared().shownWindow() == nullptr; });
    Toast::shared().setTimings({});
    Toast::shared().setTimings({150, 2200, 300}, Toast::Style::dragNotice);
}

TEST(ToastOnX11, ClicksReachTheWindowBeneathInEitherStyle)
{
    ProbedToast probed;
    // Mapped by the X server itself: a window manager that is still starting
    // can lose the request to map a managed window.
    ClickCounter beneath;
    beneath.setWindowFlag(Qt::BypassWindowManagerHint);
    beneath.setGeometry(0, 0, QGuiApplication::primaryScreen()->geometry().width(), 400);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath, 60000));

    for (Toast::Style style : kStyles) {
        SCOPED_TRACE(styleName(style));
        Toast::shared().setTimings({0, 10000, 0}, style);
        QWidget* toast = shownToast(QStringLiteral("Board saved"), style);
        ASSERT_NE(toast, nullptr);
        EXPECT_DOUBLE_EQ(toast->windowOpacity(), 1.0) << "no compositor runs: no fade";

        auto* card = qobject_cast<ToastWindow*>(toast);
        const QPoint centre = toast->mapToGlobal(card ? card->cardGeometry().center() : toast->rect().center());
        ASSERT_TRUE(beneath.rect().contains(beneath.mapFromGlobal(centre))) << "the toast lies over our window";
        // The toast's shape that lets clicks through is in the server before
        // the click.
        syncOwnConnection();
        const int pressesBefore = beneath.presses;
        runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                            QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(waitUntil([&] { return beneath.presses == pressesBefore + 1; }, 60000));
        EXPECT_EQ(Toast::shared().shownWindow(), toast) << "the click did not dismiss it";
        waitUntilGone();
    }
}

TEST(ToastOnX11, TheFrontWindowKeepsTheKeyboard)
{
    ProbedToast probed;
    ForeignClient front(helperPath(QStringLiteral("qvwindow")),
                        {QStringLiteral("--title"), QStringLiteral("front"), QStringLiteral("--class"),
                         QStringLiteral("Front")},
                        {}, true);
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        out += front.process().readAllStandardOutput();
        return out.contains("focus in");
    }, 60000));
    const QByteArray id = out.mid(out.indexOf("window ") + 7).split('\n').first().trimmed();

    for (Toast::Style style : kStyles) {
        SCOPED_TRACE(styleName(style));
        Toast::shared().setTimings({0, 10000, 0}, style);
        ASSERT_NE(shownToast(QStringLiteral("Capture resumed"), style), nullptr);
        // Whatever showing the toast asked of the server and the window
        // manager is done by now.
        ASSERT_TRUE(waitForWindowManager());

        out += front.process().readAllStandardOutput();
        EXPECT_FALSE(out.contains("focus out"));
        EXPECT_EQ(runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(), id);
        EXPECT_EQ(QApplication::activeWindow(), nullptr) << "our application was not activated";
        waitUntilGone();
    }
}

} // namespace
