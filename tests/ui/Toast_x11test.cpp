// On a real X server a toast neither takes the keyboard from the window in
// front nor catches clicks meant for what lies beneath it.
#include "ui/Toast.h"
#include "ui/ToastWindow.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QApplication>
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

ToastWindow* shownToast(const QString& message)
{
    Toast::show(message);
    if (!waitUntil([] { return Toast::shared().window() != nullptr; }))
        return nullptr;
    ToastWindow* toast = Toast::shared().window();
    return QTest::qWaitForWindowExposed(toast, 60000) ? toast : nullptr;
}

void waitUntilGone()
{
    Toast::shared().setTimings({0, 0, 0});
    Toast::show(QString());
    waitUntil([] { return Toast::shared().window() == nullptr; });
    Toast::shared().setTimings({});
}

TEST(ToastOnX11, ClicksReachTheWindowBeneath)
{
    // Mapped by the X server itself: a window manager that is still starting
    // can lose the request to map a managed window.
    ClickCounter beneath;
    beneath.setWindowFlag(Qt::BypassWindowManagerHint);
    beneath.setGeometry(1300, 0, 620, 400);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath, 60000));

    Toast::shared().setTimings({0, 10000, 0});
    ToastWindow* toast = shownToast(QStringLiteral("Board saved"));
    ASSERT_NE(toast, nullptr);
    EXPECT_DOUBLE_EQ(toast->windowOpacity(), 1.0) << "no compositor runs: no fade";

    const QPoint centre = toast->mapToGlobal(toast->cardGeometry().center());
    ASSERT_TRUE(beneath.rect().contains(beneath.mapFromGlobal(centre))) << "the toast lies over our window";
    // The toast's shape that lets clicks through is in the server before
    // the click.
    syncOwnConnection();
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                        QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return beneath.presses == 1; }, 60000));
    EXPECT_EQ(Toast::shared().window(), toast) << "the click did not dismiss it";
    waitUntilGone();
}

TEST(ToastOnX11, TheFrontWindowKeepsTheKeyboard)
{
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

    Toast::shared().setTimings({0, 10000, 0});
    ASSERT_NE(shownToast(QStringLiteral("Capture resumed")), nullptr);
    // Whatever showing the toast asked of the server and the window
    // manager is done by now.
    ASSERT_TRUE(waitForWindowManager());

    out += front.process().readAllStandardOutput();
    EXPECT_FALSE(out.contains("focus out"));
    EXPECT_EQ(runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(), id);
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "our application was not activated";
    waitUntilGone();
}

} // namespace
