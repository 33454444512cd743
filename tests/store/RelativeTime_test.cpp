// The age text of a history row.
#include "platform/Clock.h"
#include "store/RelativeTime.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(RelativeTimeTest, ThresholdsAndTexts)
{
    // A fixed time in UTC keeps the expected texts the same whenever and wherever the test runs.
    const QDateTime now(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 msAgo;
        const char* text;
    } cases[] = {
        {-30000, "Just now"}, // a time stamp in the future
        {0, "Just now"},
        {4900, "Just now"},
        {5000, "5s"},
        {42000, "42s"},
        {59999, "59s"},
        {60000, "1 min"},
        {3599000, "59 min"},
        {3600000, "1h"},
        {86399000, "23h"},
        {86400000, "1d"},
        {604799000, "6d"},
    };
    // The age is subtracted from now, so -30000 gives a stamp 30 seconds ahead. Units are cut
    // down, not rounded: 59999 ms is still "59s".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msAgo);
        EXPECT_EQ(relativeTime(now.addMSecs(-c.msAgo), now), QString::fromLatin1(c.text));
    }
}

TEST(RelativeTimeTest, FromAWeekOnTheDateInTheLocale)
{
    const QDateTime now(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);
    // 604800 seconds are 7 * 86400, exactly one week. One second less still reads "6d" in the
    // table above, so this is the boundary itself.
    const QDateTime weekAgo = now.addSecs(-604800);
    // The short month and the day in local time, without a year.
    EXPECT_EQ(relativeTime(weekAgo, now, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Mar %1").arg(weekAgo.toLocalTime().date().day()));
    EXPECT_EQ(relativeTime(weekAgo, now, QLocale(QLocale::German, QLocale::Germany)).left(3),
              QStringLiteral("M\u00e4r"));
}

TEST(RelativeTimeTest, ReadsTheClock)
{
    ManualClock clock(QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC));
    const QDateTime stamp = clock.now();
    EXPECT_EQ(relativeTime(stamp, clock), QStringLiteral("Just now"));
    // The stamp is a copy and stays put while the clock moves on two hours, 7200000 ms.
    clock.advance(7200 * 1000);
    EXPECT_EQ(relativeTime(stamp, clock), QStringLiteral("2h"));
}
