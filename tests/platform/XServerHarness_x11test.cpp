// The harness itself: an X server with openbox answers, and foreign clients
// can own and serve the clipboard.
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace quorvane::test;

TEST(XServerHarness, QtRunsOnXcbAgainstOwnServer)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    int rc = -1;
    // A window manager sets this root property when it takes over the screen, so a window id in
    // the output shows that one is running and not just a bare X server.
    const QByteArray out = runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains("window id"));
}

TEST(XServerHarness, ForeignClipboardOwnerServesText)
{
    ForeignClient owner(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                        QByteArray("hello from xclip"));
    int rc = -1;
    QByteArray out;
    // The client claims the selection in its own process and at its own pace, so the read is
    // repeated until it yields text; an empty answer counts as not yet.
    waitUntil([&] {
        out = runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, &rc);
        return !out.isEmpty();
    }, 60000);
    EXPECT_EQ(out, QByteArray("hello from xclip"));
}
