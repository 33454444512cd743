// Entry point of the X11 test programs: each starts an Xvfb of its own with
// openbox (EWMH), then runs Qt on the xcb platform against it.
#include "TestEnvironment.h"
#include "TestFileSelection.h"
#include "XvfbServer.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdio>

int main(int argc, char** argv)
{
    quorvane::test::takeTestFileArgument(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!quorvane::test::selectTestFile())
        return 1;
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    quorvane::test::SandboxedHome home;
    quorvane::test::XvfbServer server;
    // A test program may split the screen into monitors, asked for before
    // main() runs.
    if (!server.start(/*withWindowManager=*/true, quorvane::test::requestedMonitors())) {
        std::fprintf(stderr, "could not start Xvfb with openbox\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int rc;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    server.stop();
    return rc;
}
