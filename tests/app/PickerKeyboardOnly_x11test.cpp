// What a user who never touches the mouse does in the picker, each from a
// fresh start of the built program under openbox: take the second item out
// of the history, pin one, search for a word and paste the match, open the
// settings with the picker's gear. The keys that do it stay in the picker:
// none of them reaches the window the picker was opened over.
#include "ProgramUnderTest.h"
#include "TestEnvironment.h"
#include "ProgramFiles.h"
#include "PasteTarget.h"
#include "XvfbServer.h"
#include "Xdotool.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quorvane::test;

namespace {

// One key, or a chord such as "ctrl+f", typed once the picker is in front.
void press(const QString& keys)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), keys});
}

qint64 activeWindowPid()
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")})
        .trimmed()
        .toLongLong();
}

class KeyboardOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(supportDir()).removeRecursively();
        m_app = std::make_unique<ProgramUnderTest>();
        ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 60000))
            << readLog().toStdString();
        // Copied in this order: the newest, "charlie", is listed first.
        int copied = 0;
        for (const char* text : {"alpha", "bravo", "charlie"}) {
            int rc = -1;
            runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                    &rc, QByteArray(text));
            ASSERT_EQ(rc, 0);
            ++copied;
            ASSERT_TRUE(waitUntil([&] { return readLog().count(QStringLiteral("CLIPBOARD_CAPTURE")) == copied; }));
        }
        ASSERT_TRUE(m_target.waitForLine(QStringLiteral("ready")));
    }
    void TearDown() override
    {
        // None of the keys meant for the picker.
        const QStringList keys = m_target.lines().filter(QRegularExpression(QStringLiteral("^key ")));
        for (const char* pickerKey : {"F6", "Del", "Right", "Left", "Space", "Ctrl+F", "Down", "Return", "Esc", "R", "A",
                                      "V"})
            EXPECT_FALSE(keys.contains(QStringLiteral("key ") + QLatin1String(pickerKey)))
                << "reached the window beneath: " << pickerKey << "\n" << keys.join('\n').toStdString();
        m_app.reset();
    }

    // Holds Ctrl+V until the picker is open and in front.
    void openPicker()
    {
        const qsizetype opened = readLog().count(QStringLiteral("PICKER_OPEN"));
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        const bool logged =
            waitUntil([&] { return readLog().count(QStringLiteral("PICKER_OPEN")) > opened; }, 60000);
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
        ASSERT_TRUE(logged) << readLog().toStdString();
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == m_app->pid(); }, 60000));
    }
    void closePicker()
    {
        press(QStringLiteral("Escape"));
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == m_target.pid(); }, 60000));
    }
    // Opens the picker, moves to row `row` (counted from 1) and pastes it.
    void pasteRow(int row, const QString& expected)
    {
        openPicker();
        for (int i = 0; i < row; ++i)
            press(QStringLiteral("Down"));
        press(QStringLiteral("Return"));
        ASSERT_TRUE(m_target.waitForText(expected)) << m_target.text().toStdString();
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == m_target.pid(); }, 60000));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        ASSERT_TRUE(m_target.waitForText(QString()));
    }

    PasteTarget m_target;
    std::unique_ptr<ProgramUnderTest> m_app;
};

TEST_F(KeyboardOnly, DeleteTakesTheSecondItemOutOfTheHistory)
{
    openPicker();
    // The first Down shows the highlight on the newest item, the second
    // moves it to "bravo".
    press(QStringLiteral("Down"));
    press(QStringLiteral("Down"));
    press(QStringLiteral("Delete"));
    closePicker();
    // The second row is now the oldest item.
    pasteRow(2, QStringLiteral("alpha"));
}

TEST_F(KeyboardOnly, RightReachesTheRowsPinButtonAndSpacePinsTheItem)
{
    openPicker();
    press(QStringLiteral("Down"));
    press(QStringLiteral("Down"));
    press(QStringLiteral("Down")); // "alpha"
    // Along the row's buttons: Preview, then Pin.
    press(QStringLiteral("Right"));
    press(QStringLiteral("Right"));
    press(QStringLiteral("space"));
    closePicker();
    // The pin is listed above the history: the first row.
    pasteRow(1, QStringLiteral("alpha"));
}

TEST_F(KeyboardOnly, CtrlFSearchesAndReturnPastesTheMatch)
{
    openPicker();
    press(QStringLiteral("ctrl+f"));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("rav")});
    press(QStringLiteral("Return"));
    ASSERT_TRUE(m_target.waitForText(QStringLiteral("bravo"))) << m_target.text().toStdString();
}

TEST_F(KeyboardOnly, F6ReachesTheGearAndSpaceOpensTheSettings)
{
    openPicker();
    press(QStringLiteral("F6")); // the search field
    press(QStringLiteral("F6")); // the header's first button: the appearance
    press(QStringLiteral("Right")); // pause
    press(QStringLiteral("Right")); // the gear
    press(QStringLiteral("space"));
    ASSERT_TRUE(waitUntil([] {
        return !runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--name"), QStringLiteral("^Quorvane Settings$")})
                    .trimmed()
                    .isEmpty();
    }, 60000)) << readLog().toStdString();
}

} // namespace
