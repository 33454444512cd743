// Entry point of the headless test programs: no X server, Qt's offscreen
// platform (one screen unless the program asks for others), and a private
// HOME with its own XDG folders.
#include "TestEnvironment.h"
#include "TestFileSelection.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    quorvane::test::takeTestFileArgument(argc, argv);
    // A test program may lay out screens of its own (the offscreen
    // platform's configuration file), named before main() runs.
    const QByteArray screens = qgetenv("QUORVANE_TEST_OFFSCREEN_CONFIG");
    qputenv("QT_QPA_PLATFORM", screens.isEmpty() ? QByteArray("offscreen") : "offscreen:configfile=" + screens);
    qunsetenv("DISPLAY");
    quorvane::test::SandboxedHome home;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!quorvane::test::selectTestFile())
        return 1;
    return RUN_ALL_TESTS();
}
