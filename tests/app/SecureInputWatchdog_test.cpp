// The keyboard-hold watchdog: its timeline of a hold (began, stuck after a
// minute, ended, released), sleep between looks, and what it records about
// our own Ctrl+V grab.
#include "TestEnvironment.h"
#include "app/SecureInputWatchdog.h"
#include "platform/Clock.h"
#include "store/DiagnosticLogger.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Drives a SecureInputWatchdog through scripted looks and compares what it writes to the
// diagnostic log with the lines expected. The probes read the fixture's manual clock and its held,
// grabInPlace and granted members at the moment of a look, so a test changes those first and then
// calls tick(). The two table-driven suites tick by hand and never start the watchdog's timer. The
// two tests of its schedule let real timers run while the manual clock stands still.
const auto byName = [](const auto& info) { return std::string(info.param.name); };

// The manual clock begins here, and the looks of a timeline are set as offsets from it.
const QDateTime kStart = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);

// The watchdog's lines of the log, without their time stamps.
QStringList watchdogEvents()
{
    QStringList events;
    const QStringList lines = test::loggedText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Keeps what follows the first "] ", where the time stamp ends. The prefixes below then
        // drop entries that other code wrote to the same log.
        const QString entry = line.mid(line.indexOf(QStringLiteral("] ")) + 2);
        if (entry.startsWith(QStringLiteral("SECURE_INPUT_")) || entry.startsWith(QStringLiteral("EVENT_TAP_")))
            events.append(entry);
    }
    return events;
}

// Holds the state the probes report. It is declared once for both table-driven suites, which add
// only their parameter type.
class WatchdogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The logger is shared by the whole process, so each test points it at its own temporary
        // directory and begins with no log file. Lines left by another test would otherwise count
        // as this one's events.
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        QFile::remove(DiagnosticLogger::shared().logPath());
    }

    // The probes keep a pointer to the clock and capture this, so the watchdog must not outlive
    // the fixture. The tests hold it in a local variable, which goes before the fixture does.
    std::unique_ptr<SecureInputWatchdog> makeWatchdog()
    {
        SecureInputWatchdog::Probes probes;
        probes.clock = &clock;
        probes.keyboardHeld = [this] { return held; };
        probes.grabInPlace = [this] { return grabInPlace; };
        probes.inputControlGranted = [this] { return granted; };
        return std::make_unique<SecureInputWatchdog>(probes);
    }

    QTemporaryDir m_dir;
    ManualClock clock{kStart};
    bool held = false;
    // Empty stands for no keyboard monitor to ask. The timeline cases leave it so, and expect no
    // EVENT_TAP_ lines.
    std::optional<bool> grabInPlace;
    bool granted = true;
};

// ---------------------------------------------------------------------------
// The timeline of a hold

struct Look {
    double at;   // seconds after the first look
    bool held;
};

// The defaults fit a hold that never warns. Signals are listed in the order they came: {true,
// false} is a warning raised and then taken back.
struct TimelineCase {
    const char* name;
    std::vector<Look> looks;
    QStringList events;
    bool warningAfter = false;
    QList<bool> warningSignals = {};
};

// Lets GoogleTest name the case in a failure message. It has to stand in the namespace of
// TimelineCase to be found.
std::ostream& operator<<(std::ostream& os, const TimelineCase& c) { return os << c.name; }

class Timeline : public WatchdogTest, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(Timeline, RecordsTheHoldAsItGoes)
{
    const TimelineCase& c = GetParam();
    auto watchdog = makeWatchdog();
    QList<bool> signalled;
    // Connected before the first tick, so that no change of the warning is missed.
    QObject::connect(watchdog.get(), &SecureInputWatchdog::warningChanged, [&](bool on) { signalled.append(on); });
    for (const Look& look : c.looks) {
        // Clock and hold are both set before tick(), which reads them together as one look.
        // Rounding keeps a product such as 59.9 * 1000 from losing a millisecond should it fall
        // just under the whole number.
        clock.set(kStart.addMSecs(qRound64(look.at * 1000)));
        held = look.held;
        watchdog->tick();
    }
    EXPECT_EQ(watchdogEvents(), c.events);
    EXPECT_EQ(watchdog->isWarningActive(), c.warningAfter);
    EXPECT_EQ(signalled, c.warningSignals);
}

// Includes the end when it is a multiple of ten away: 0 to 90 gives ten looks, at 0, 10 and so on
// to 90. Ten-second steps stay well below the gap of over thirty seconds that counts as sleep.
std::vector<Look> heldEveryTenSeconds(int from, int to)
{
    std::vector<Look> looks;
    for (int t = from; t <= to; t += 10)
        looks.push_back({double(t), true});
    return looks;
}

// Appends the lists in the order given, to its own copy of the first. Nothing is sorted, so the
// caller passes them in order of time.
template <typename... More>
std::vector<Look> join(std::vector<Look> first, const More&... more)
{
    (first.insert(first.end(), more.begin(), more.end()), ...);
    return first;
}

const QString kBegan = QStringLiteral("SECURE_INPUT_BEGAN");
const QString kReleased = QStringLiteral("SECURE_INPUT_RELEASED");
QString stuck(int s) { return QStringLiteral("SECURE_INPUT_STUCK | heldSeconds=%1").arg(s); }
QString ended(int s) { return QStringLiteral("SECURE_INPUT_ENDED | heldSeconds=%1").arg(s); }
QString gap(int s) { return QStringLiteral("SECURE_INPUT_GAP | slept=%1").arg(s); }

// The minute runs from the look that first saw the hold: seen at 10, it is stuck at 70. RELEASED
// follows ENDED only where a warning was on, so a hold let go at 30 ends without it. Seconds are
// cut, not rounded: 71.9 is logged as 71. A sleep keeps the hold but restarts its minute: after
// looks at 10 and 610 the gap is 600, and STUCK comes at 670 with 60 seconds, without a second
// BEGAN.
INSTANTIATE_TEST_SUITE_P(
    Watchdog, Timeline,
    ::testing::Values(
        TimelineCase{"HeldAMinuteWarnsOnce", heldEveryTenSeconds(0, 90), {kBegan, stuck(60)}, true, {true}},
        TimelineCase{"JustUnderAMinuteIsNoWarning", join(heldEveryTenSeconds(0, 50), std::vector<Look>{{59.9, true}}),
                     {kBegan}},
        TimelineCase{"CountedFromTheFirstLookThatSawIt",
                     join(std::vector<Look>{{0, false}}, heldEveryTenSeconds(10, 70)), {kBegan, stuck(60)}, true, {true}},
        TimelineCase{"WholeSecondsAreTruncated",
                     join(heldEveryTenSeconds(0, 50), std::vector<Look>{{60.9, true}, {71.9, false}}),
                     {kBegan, stuck(60), ended(71), kReleased}, false, {true, false}},
        TimelineCase{"ShortHoldEndsWithoutWarningOrRelease",
                     join(heldEveryTenSeconds(0, 20), std::vector<Look>{{30, false}}), {kBegan, ended(30)}},
        TimelineCase{"ANewHoldStartsItsOwnCount",
                     join(heldEveryTenSeconds(0, 60), std::vector<Look>{{70, false}}, heldEveryTenSeconds(80, 130)),
                     {kBegan, stuck(60), ended(70), kReleased, kBegan}, false, {true, false}},
        TimelineCase{"SleepWhileHeldStartsTheMinuteAgain",
                     join(heldEveryTenSeconds(0, 10), heldEveryTenSeconds(610, 670)),
                     {kBegan, gap(600), stuck(60)}, true, {true}},
        TimelineCase{"SleepWhileFreeIsNoGap", {{0, false}, {600, false}, {610, true}}, {kBegan}},
        TimelineCase{"ThirtySecondsApartIsNotYetSleep", {{0, true}, {30, true}, {60, true}}, {kBegan, stuck(60)}, true,
                     {true}},
        TimelineCase{"JustOverThirtySecondsIsSleep", {{0, true}, {30.5, true}}, {kBegan, gap(30)}}),
    byName);

TEST_F(WatchdogTest, LooksOnlyOnceStartedAndThenRepeatedly)
{
    SecureInputWatchdog::Probes probes;
    probes.clock = &clock;
    int looks = 0;
    // The comma counts the look and then reports the keyboard as held.
    probes.keyboardHeld = [&] { return ++looks, true; };
    probes.timings.interval = std::chrono::milliseconds(5);
    // Both intervals are short, so the test does not depend on which one the watchdog is waiting
    // out.
    probes.timings.quietInterval = probes.timings.interval;
    SecureInputWatchdog watchdog(probes);
    // Lets anything the constructor may have queued run, to show that building the watchdog starts
    // no looks.
    QCoreApplication::processEvents();
    EXPECT_EQ(looks, 0);

    watchdog.start();
    // No look at once: the first comes one interval later.
    EXPECT_EQ(looks, 0);
    ASSERT_TRUE(test::waitUntil([&] { return looks >= 3; }));
    // The manual clock never moves here, so the hold is dated kStart however many looks the real
    // timer has made.
    EXPECT_EQ(watchdog.heldSince(), kStart);

    watchdog.stop();
    const int seen = looks;
    // A marker timer three intervals long: a tick still pending would come
    // due before it fires.
    bool markerFired = false;
    QTimer::singleShot(3 * probes.timings.interval, Qt::PreciseTimer, [&] { markerFired = true; });
    ASSERT_TRUE(test::waitUntil([&] { return markerFired; }));
    EXPECT_EQ(looks, seen);
}

TEST_F(WatchdogTest, LooksOftenOnlyWhileAHoldIsOn)
{
    SecureInputWatchdog::Probes probes;
    probes.clock = &clock;
    int looks = 0;
    probes.keyboardHeld = [&] { return ++looks, held; };
    probes.timings.interval = std::chrono::milliseconds(5);
    // An hour cannot pass during the test, so a look that comes by itself shows the short interval
    // at work.
    probes.timings.quietInterval = std::chrono::hours(1);
    SecureInputWatchdog watchdog(probes);
    watchdog.start();

    held = true;
    watchdog.tick(); // as if the quiet interval had passed
    // One look is the manual tick; the other three must come from the timer, now on the short
    // interval.
    ASSERT_TRUE(test::waitUntil([&] { return looks >= 4; }));

    held = false;
    // Looks are made on this thread while waitUntil() runs events, so none can slip in between
    // changing held and taking this count.
    const int seenHeld = looks;
    ASSERT_TRUE(test::waitUntil([&] { return looks > seenHeld; })); // the look that sees it end
    const int seen = looks;
    bool markerFired = false;
    QTimer::singleShot(3 * probes.timings.interval, Qt::PreciseTimer, [&] { markerFired = true; });
    ASSERT_TRUE(test::waitUntil([&] { return markerFired; }));
    EXPECT_EQ(looks, seen);
    // Tells a watchdog that waits out its quiet interval from one that has stopped, which would
    // also make no looks.
    EXPECT_TRUE(watchdog.isRunning());
}

// ---------------------------------------------------------------------------
// Our own grab

struct GrabCase {
    const char* name;
    std::vector<std::optional<bool>> looks; // none: no keyboard monitor at that look
    bool granted;
    QStringList events;
};

std::ostream& operator<<(std::ostream& os, const GrabCase& c) { return os << c.name; }

class GrabLiveness : public WatchdogTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(GrabLiveness, OnlyChangesAreRecorded)
{
    const GrabCase& c = GetParam();
    granted = c.granted;
    auto watchdog = makeWatchdog();
    // The hold stays off throughout, so the log carries no SECURE_INPUT_ lines and the grab alone
    // is judged.
    for (const std::optional<bool>& look : c.looks) {
        grabInPlace = look;
        clock.advance(10000);
        watchdog->tick();
    }
    EXPECT_EQ(watchdogEvents(), c.events);
}

const QString kDead = QStringLiteral("EVENT_TAP_DEAD | accessibility=granted");
const QString kRevived = QStringLiteral("EVENT_TAP_REVIVED | accessibility=granted");

// A line is written only when a look differs from the last known state. In {true, none, false} the
// empty look changes nothing, so the false is a loss measured against the true before it. In
// {none, true, false} the true is the first look and is only learned. A second false in a row adds
// no line.
INSTANTIATE_TEST_SUITE_P(
    Watchdog, GrabLiveness,
    ::testing::Values(GrabCase{"FirstLookInPlaceOnlyLearns", {true}, true, {}},
                      // A grab that never came up was reported by the failed start.
                      GrabCase{"FirstLookMissingOnlyLearns", {false}, true, {}},
                      GrabCase{"SteadyIsSilent", {true, true, true}, true, {}},
                      GrabCase{"LostIsDead", {true, false, false}, true, {kDead}},
                      GrabCase{"LostAndBackIsRevived", {true, false, true}, true, {kDead, kRevived}},
                      GrabCase{"NoMonitorKeepsWhatWasLastSeen", {true, std::nullopt, false}, true, {kDead}},
                      GrabCase{"NoMonitorYetIsNotAFirstLook", {std::nullopt, true, false}, true, {kDead}},
                      GrabCase{"InputControlGoneIsNamed", {true, false}, false,
                               {QStringLiteral("EVENT_TAP_DEAD | accessibility=revoked")}}),
    byName);

} // namespace
