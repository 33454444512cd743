// The health snapshot a report carries: its lines in order, each present
// only under its condition, and the keyboard layout read from XKB's names.
#include "platform/x11/X11MachineFacts.h"
#include "report/core/HealthSnapshot.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A healthy state from which each test departs by changing single fields. Settings that are not
// assigned here, such as saveToDisk, show up in the expected text with the defaults of Facts.
HealthSnapshot::Facts facts()
{
    HealthSnapshot::Facts f;
    f.programPath = QStringLiteral("/home/ann/bin/quorvane");
    f.homePath = QStringLiteral("/home/ann");
    f.inputControlGranted = true;
    f.grab = HealthSnapshot::GrabState::active;
    f.items = 12;
    f.pins = 2;
    f.snippets = 3;
    f.boards = 1;
    // The current time is a fact like the others, so the durations in the text do not depend on
    // the clock.
    f.now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    f.retention = QStringLiteral("1w");
    f.autostart = true;
    f.keyboardLayout = QStringLiteral("de(nodeadkeys)");
    f.locale = QStringLiteral("de_DE");
    // 5459 seconds ago; uptime counts whole minutes and drops the rest, so the 59 seconds leave it
    // at 90m.
    f.launchedAt = f.now.addSecs(-(90 * 60 + 59));
    return f;
}

TEST(HealthSnapshot, LinesInOrder)
{
    // The home folder is shortened to "~", and a count of one takes the singular: "1 board" beside
    // "12 items".
    EXPECT_EQ(HealthSnapshot::text(facts()),
              QStringLiteral("Path: ~/bin/quorvane\n"
                             "Input control: granted\n"
                             "Ctrl+V grab: active\n"
                             "Keyboard blocked: off\n"
                             "History: 12 items, 2 pins, 3 snippets, 1 board\n"
                             "Settings: saveToDisk=true, retention=1w, privacyMarkers=true, excludePwdManagers=true, "
                             "clearOnLock=false, quickWipe=false, ai=false, suggestions=true\n"
                             "Autostart: enabled\n"
                             "Keyboard layout: de(nodeadkeys)\n"
                             "Locale: de_DE\n"
                             "App uptime: 90m"));
}

TEST(HealthSnapshot, ConditionalLines)
{
    HealthSnapshot::Facts f = facts();
    f.inputControlGranted = false;
    f.grab = HealthSnapshot::GrabState::monitorMissing;
    f.keyboardBlocked = true;
    f.keyboardHolder = QStringLiteral("KeePassXC");
    // 659 seconds ahead, which again rounds down, to 10m left.
    f.captureSnoozedUntil = f.now.addSecs(10 * 60 + 59);
    f.keyboardLayout.reset();
    f.autostart = false;
    // The positions shift with the conditions: the capture line enters at 5, after the history,
    // and moves the settings to 6 and autostart to 7. With the layout line left out, the locale
    // follows at 8.
    const QStringList lines = HealthSnapshot::text(f).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(1), QStringLiteral("Input control: NOT GRANTED"));
    EXPECT_EQ(lines.at(2), QStringLiteral("Ctrl+V grab: monitor-nil"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Keyboard blocked: ACTIVE (held by KeePassXC)"));
    EXPECT_EQ(lines.at(5), QStringLiteral("Capture: PAUSED (10m left)"));
    EXPECT_EQ(lines.at(7), QStringLiteral("Autostart: off"));
    EXPECT_EQ(lines.at(8), QStringLiteral("Locale: de_DE")) << "no layout line when it cannot be read";

    // A pause that lies in the past is no pause.
    f.captureSnoozedUntil = f.now.addSecs(-1);
    EXPECT_FALSE(HealthSnapshot::text(f).contains(QStringLiteral("Capture:")));
}

TEST(X11MachineFacts, LayoutOfTheGroupInUse)
{
    // The group is a zero-based index into both comma-separated lists. In ",nodeadkeys" the first
    // layout has no variant, so group 0 gives plain "us" and group 1 gives "de(nodeadkeys)". Group
    // 2 lies beyond the two layouts and gives no value, not a guess.
    const QList<std::tuple<const char*, const char*, int, std::optional<QString>>> cases{
        {"us", "", 0, QStringLiteral("us")},
        {"us,de", ",nodeadkeys", 1, QStringLiteral("de(nodeadkeys)")},
        {"us,de", ",nodeadkeys", 0, QStringLiteral("us")},
        {"us,de", "", 2, std::nullopt},
        {"", "", 0, std::nullopt},
    };
    for (const auto& [layouts, variants, group, expected] : cases)
        EXPECT_EQ(X11MachineFacts::layoutOfGroup(QString::fromLatin1(layouts), QString::fromLatin1(variants), group),
                  expected)
            << layouts << " " << group;
}

} // namespace
