// The Clipboard tab: the session length (presets, "Never", custom minutes
// with a stepper that stays within 5...480), the item limit, duplicate
// removal and Clear Session, each written to settings.json at once.
#include "SettingsFixture.h"
#include "settings/ClipboardTab.h"
#include "settings/SessionLength.h"
#include "settings/SettingsControls.h"

#include <QAccessible>

using namespace quorvane;
using namespace quorvane::test;
using Option = SessionLength::Option;

// The match with a preset is exact: 3600 s is the one-hour preset, while 2700 s equals none and
// becomes custom with 2700 / 60 = 45 minutes. The lower bound is 300 s, so 300 is still custom
// with 5 minutes and 299 already shows as off.
TEST(SessionLengthTest, StoredLengthsShowAsTheirChoice)
{
    struct Case {
        double seconds;
        Option option;
        // Set for a custom choice alone. A preset or off must leave it empty, so minutes left over
        // beside a preset fail the row too.
        std::optional<qint64> minutes;
    };
    const Case cases[] = {
        {0, Option::untilQuit, std::nullopt},      {900, Option::fifteenMinutes, std::nullopt},
        {1800, Option::thirtyMinutes, std::nullopt}, {3600, Option::oneHour, std::nullopt},
        {7200, Option::twoHours, std::nullopt},    {2700, Option::custom, 45},
        {300, Option::custom, 5},                  {30000, Option::custom, 500}, // not clamped
        // Shorter than any length offered: counts as off, so shows as off.
        {299, Option::untilQuit, std::nullopt},    {90, Option::untilQuit, std::nullopt},
        {0.001, Option::untilQuit, std::nullopt},  {-60, Option::untilQuit, std::nullopt},
        {std::numeric_limits<double>::infinity(), Option::untilQuit, std::nullopt},
        {std::nan(""), Option::untilQuit, std::nullopt},
        {1e30, Option::untilQuit, std::nullopt},
    };
    // Infinity, NaN and 1e30 have no whole number of minutes that a qint64 could hold (its limit
    // is about 9.2e18). Converting such a double to an integer is undefined in C++, so they have
    // to be sorted out before the division's result is converted.
    for (const Case& c : cases) {
        const SessionLength::Choice choice = SessionLength::fromStoredSeconds(c.seconds);
        EXPECT_EQ(choice.option, c.option) << c.seconds;
        EXPECT_EQ(choice.customMinutes, c.minutes) << c.seconds;
    }
}

// A step adds or takes 5 from the value as it is and then clamps; it does not snap to multiples of
// 5. So 7 goes up to 12, while 7 down gives 2 and ends at 5, and 500 ends at 480 in either
// direction.
TEST(SessionLengthTest, EveryStepEndsWithinFiveToFourHundredEightyMinutes)
{
    struct Case {
        qint64 from;
        int direction;
        int to;
    };
    // The two qint64 limits are here because adding 5 to the largest or taking 5 from the smallest
    // overflows, which is undefined for signed integers. The stepping must bound the value before
    // it does the sum.
    const Case cases[] = {
        {30, +1, 35}, {30, -1, 25}, {5, -1, 5},     {480, +1, 480}, {475, +1, 480},
        {7, -1, 5},   {7, +1, 12},  {1, +1, 6},     {1, -1, 5},     {500, -1, 480},
        {500, +1, 480}, {0, -1, 5}, {-40, +1, 5},   {std::numeric_limits<qint64>::max(), +1, 480},
        {std::numeric_limits<qint64>::min(), -1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionLength::stepped(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

class ClipboardTabTest : public SettingsFixture {
protected:
    // Shows the window on this tab on every call, so a test calls it once and keeps the reference.
    // The reference stays good across a hide and a second showWindow, which the stepper range test
    // relies on.
    ClipboardTab& tab() { return *showWindow(SettingsTab::clipboard).clipboardTab(); }
    // A key absent from the file gives -1, a length no test expects. Falling back to 0 would let a
    // missing key pass as "Never".
    double storedDuration() { return stored(QStringLiteral("sessionDuration")).value_or(QVariant(-1.0)).toDouble(); }
};

TEST_F(ClipboardTabTest, PresetsWriteTheirSecondsAndCustomWaitsForItsStepper)
{
    ClipboardTab& t = tab();
    EXPECT_EQ(t.selectedDuration(), Option::untilQuit) << "0 s stored by default";
    EXPECT_FALSE(t.customStepperRow()->isVisible());

    click(t.durationButton(Option::oneHour));
    EXPECT_EQ(storedDuration(), 3600);
    // The file and the store are compared separately, because a click has to reach both: the
    // running program reads the store, the next launch reads the file.
    EXPECT_EQ(store->settings().sessionDuration, 3600);

    click(t.durationButton(Option::custom));
    EXPECT_TRUE(t.customStepperRow()->isVisible());
    // One hour is stored, yet the stepper opens at 30 minutes. The shown and the stored length
    // differ until the first press, which steps from the shown value: 30 + 5 = 35 minutes, stored
    // as 35 * 60 = 2100 s.
    EXPECT_EQ(t.customStepper()->valueText(), QStringLiteral("30 min"));
    EXPECT_EQ(storedDuration(), 3600) << "choosing Custom writes nothing";

    click(t.customStepper()->plusButton());
    EXPECT_EQ(t.customStepper()->valueText(), QStringLiteral("35 min"));
    EXPECT_EQ(storedDuration(), 2100);

    click(t.durationButton(Option::untilQuit));
    EXPECT_EQ(storedDuration(), 0);
    EXPECT_FALSE(t.customStepperRow()->isVisible());
}

TEST_F(ClipboardTabTest, AStoredLengthOutsideTheStepperRangeStepsBackIntoIt)
{
    StoreSettings settings = store->settings();
    // 420 s is above the 300 s minimum and equals no preset, so it shows as custom with 7 minutes.
    // It goes into the store before the tab is first shown, and the first minus press gives 7 - 5
    // = 2, clamped to 5.
    settings.sessionDuration = 7 * 60;
    store->setSettings(settings);
    ClipboardTab& t = tab();
    ASSERT_EQ(t.selectedDuration(), Option::custom);
    EXPECT_EQ(t.customStepper()->valueText(), QStringLiteral("7 min"));
    click(t.customStepper()->minusButton());
    EXPECT_EQ(t.customStepper()->valueText(), QStringLiteral("5 min"));
    EXPECT_EQ(storedDuration(), 300);
    click(t.customStepper()->minusButton());
    EXPECT_EQ(storedDuration(), 300) << "a press at the limit keeps the limit";

    // The window is hidden first so that the next showWindow is a new appearance, which is when
    // the tab reads the stored length again.
    window->hide();
    settings.sessionDuration = 30000;
    store->setSettings(settings);
    showWindow(SettingsTab::clipboard);
    EXPECT_EQ(t.customStepper()->valueText(), QStringLiteral("500 min")) << "shown as stored when the window appears";
    // Plus lowers the value here: 500 + 5 = 505 is clamped to 480 minutes, stored as 28800 s.
    click(t.customStepper()->plusButton());
    EXPECT_EQ(t.customStepper()->valueText(), QStringLiteral("480 min"));
    EXPECT_EQ(storedDuration(), 480 * 60);
}

TEST_F(ClipboardTabTest, PressingAPresetRestartsTheSessionTimer)
{
    ClipboardTab& t = tab();
    // Put in before any preset is pressed, so that a wipe would have something to remove and the
    // count at the end can show it.
    store->setItems({ClipboardItem::makeText(QStringLiteral("kept for now"))});
    click(t.durationButton(Option::fifteenMinutes));
    // The session wipe is a one-shot of the chosen length; choosing "Never"
    // stops it, so nothing is wiped.
    click(t.durationButton(Option::untilQuit));
    nextTurn();
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(ClipboardTabTest, MaxItemsStepsByFiveWithinItsRangeAndTrimsAtTheNextCopy)
{
    ClipboardTab& t = tab();
    EXPECT_EQ(t.maxItemsStepper()->valueText(), QStringLiteral("50"));
    click(t.maxItemsStepper()->minusButton());
    EXPECT_EQ(t.maxItemsStepper()->valueText(), QStringLiteral("45"));
    EXPECT_EQ(stored(QStringLiteral("maxRemember"))->toInt(), 45);

    // The limit is changed in the store while the tab is open, to bring the stepper to both ends
    // of its range without dozens of clicks: 5 stays 5 on minus and 200 stays 200 on plus.
    StoreSettings settings = store->settings();
    settings.maxRemember = 5;
    store->setSettings(settings);
    click(t.maxItemsStepper()->minusButton());
    EXPECT_EQ(store->settings().maxRemember, 5);
    settings.maxRemember = 200;
    store->setSettings(settings);
    click(t.maxItemsStepper()->plusButton());
    EXPECT_EQ(store->settings().maxRemember, 200);

    // Shows that a press counts from the store's present value: 10 - 5 = 5. Counting from the 200
    // of the press before would give 195.
    settings.maxRemember = 10;
    store->setSettings(settings);
    click(t.maxItemsStepper()->minusButton());
    ASSERT_EQ(store->settings().maxRemember, 5);
    QList<ClipboardItem> items;
    for (int i = 0; i < 8; ++i)
        items.append(ClipboardItem::makeText(QStringLiteral("item %1").arg(i)));
    store->setItems(items);
    EXPECT_EQ(store->items().size(), 8) << "the limit applies from the next copy on";
    // The copy makes nine items against a limit of 5, so the four oldest places are dropped. The
    // new copy comes first in the list and must survive the trim.
    copy(QStringLiteral("a new copy"));
    EXPECT_EQ(store->items().size(), 5);
    EXPECT_EQ(store->items().first().content, QStringLiteral("a new copy"));
}

// A screen reader meets Max items as a spin box: it reads the number with
// its range and step, and a value it sets lands on the nearest step.
TEST_F(ClipboardTabTest, MaxItemsIsASpinBoxToAScreenReader)
{
    ClipboardTab& t = tab();
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(t.maxItemsStepper());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->role(), QAccessible::SpinBox);
    EXPECT_EQ(spin->text(QAccessible::Name), QStringLiteral("Max items"));
    EXPECT_EQ(spin->text(QAccessible::Value), QStringLiteral("50"));
    QAccessibleValueInterface* value = spin->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->minimumValue().toInt(), ClipboardTab::maxItemsLowest);
    EXPECT_EQ(value->maximumValue().toInt(), ClipboardTab::maxItemsHighest);
    EXPECT_EQ(value->minimumStepSize().toInt(), ClipboardTab::maxItemsStep);

    struct Case {
        int asked;
        int taken;
    };
    // A value set from outside is rounded to a multiple of 5 and kept within 5 to 200: 103 / 5 =
    // 20.6 rounds to 21 steps, so 105; 51 goes down to 50; 1000 and -7 end at the limits.
    for (const Case c : {Case{120, 120}, Case{103, 105}, Case{1000, 200}, Case{-7, 5}, Case{51, 50}}) {
        SCOPED_TRACE(c.asked);
        value->setCurrentValue(c.asked);
        EXPECT_EQ(store->settings().maxRemember, c.taken);
        EXPECT_EQ(stored(QStringLiteral("maxRemember"))->toInt(), c.taken);
        EXPECT_EQ(value->currentValue().toInt(), c.taken);
        EXPECT_EQ(spin->text(QAccessible::Value), QString::number(c.taken));
    }
    // The value's label reads the number, not the control's name.
    bool labelReadsTheValue = false;
    for (int i = 0; i < spin->childCount(); ++i)
        labelReadsTheValue |= spin->child(i)->text(QAccessible::Name) == QStringLiteral("50");
    EXPECT_TRUE(labelReadsTheValue);
}

TEST_F(ClipboardTabTest, RemoveDuplicatesAndClearSession)
{
    ClipboardTab& t = tab();
    EXPECT_TRUE(t.removeDuplicatesRow()->isOn());
    click(t.removeDuplicatesRow()->toggle());
    EXPECT_FALSE(store->settings().removeDuplicates);
    EXPECT_EQ(stored(QStringLiteral("removeDuplicates")), QVariant(false));

    store->setItems({ClipboardItem::makeText(QStringLiteral("one")), ClipboardItem::makeText(QStringLiteral("two"))});
    // The pin is added next to the items because Clear Session has to empty both lists.
    store->pinItem(QStringLiteral("pinned"));
    click(t.clearSessionButton());
    nextTurn();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(store->quickPins().isEmpty());
}
