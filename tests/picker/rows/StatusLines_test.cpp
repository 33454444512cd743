// The translation and transform status under a row's preview.
#include "picker/rows/StatusLines.h"

#include "RowTestPrinting.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using Kind = StatusLine::Kind;

// Serves both as the start time stored in items and as the base for the "now" handed to
// StatusLine, so elapsed times are exact.
const QDateTime start = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// The marker in the target language field is what makes a translation count as in flight. The
// start time is separate, and without it the status has no clock to show.
ClipboardItem inFlightTranslation(bool started = true)
{
    ClipboardItem item = ClipboardItem::makeText("Bonjour tout le monde");
    item.setTranslationTargetLanguage(ClipboardItem::inFlightMarker());
    if (started)
        item.setTranslationStartedAt(start);
    return item;
}

TEST(StatusLine, ClockCountsSecondsThenMinutes)
{
    // 60 is the first value written with a colon. Minutes do not roll over into hours: 3725 = 62 *
    // 60 + 5 gives "62:05".
    const QList<std::pair<qint64, QString>> cases{{0, "0s"},     {59, "59s"},   {60, "1:00"},
                                                  {75, "1:15"},  {3725, "62:05"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(StatusLine::clockText(seconds), text) << seconds;
    // Part seconds are dropped, so 9999 ms is 9. A negative span becomes 0 instead of a negative
    // clock.
    EXPECT_EQ(StatusLine::elapsedSeconds(start, start.addMSecs(9999)), 9);
    EXPECT_EQ(StatusLine::elapsedSeconds(start, start.addSecs(-3)), 0) << "a clock that went back";
}

TEST(StatusLine, TranslationWaitsThenRunsWithOneClock)
{
    const ClipboardItem item = inFlightTranslation();
    // Stands for another item being translated while this one waits.
    const QUuid other = QUuid::createUuid();
    struct Case {
        std::optional<QUuid> active;
        qint64 elapsed;
        QString text;
    };
    // The item runs only when the active id is its own; another id or none means waiting. Both
    // states count from the same start time, so the clock does not restart when the turn comes.
    // From 10 seconds on, the wording changes to the long text form.
    const QList<Case> cases{
        {other, 0, QStringLiteral("Waiting in queue\u2026 0s")},
        {std::nullopt, 12, QStringLiteral("Waiting in queue\u2026 12s")},
        {item.id, 9, QStringLiteral("Translating\u2026 9s")},
        {item.id, 10, QStringLiteral("Translating long text\u2026 10s")},
        {item.id, 59, QStringLiteral("Translating long text\u2026 59s")},
        {item.id, 60, QStringLiteral("Translating long text\u2026 1:00")},
    };
    for (const Case& c : cases) {
        const StatusLine line = StatusLine::translation(item, true, c.active, start.addSecs(c.elapsed));
        // Compares the whole value, so the last field, the offer of the settings, must be false
        // while in flight.
        EXPECT_EQ(line, (StatusLine{Kind::inFlight, c.text, false})) << c.text.toStdString();
    }
}

TEST(StatusLine, TranslationWithoutStartTimeHasNoClock)
{
    // Without a start time the text ends at the ellipsis, and the running and waiting forms still
    // differ by the active id.
    const ClipboardItem item = inFlightTranslation(false);
    EXPECT_EQ(StatusLine::translation(item, true, item.id, start).text, QStringLiteral("Translating\u2026"));
    EXPECT_EQ(StatusLine::translation(item, true, std::nullopt, start).text, QStringLiteral("Waiting\u2026"));
}

TEST(StatusLine, ErrorsWinAndOnlyTranslationsOfferTheSettings)
{
    // The in-flight marker and start time stay set, so the error has to be looked at before them.
    ClipboardItem item = inFlightTranslation();
    item.setTranslationError(QString()); // empty, yet an error
    EXPECT_EQ(StatusLine::translation(item, true, item.id, start), (StatusLine{Kind::error, QString(), true}));

    // The transform keeps its own error and title beside the translation's fields on the same
    // item. Its error also wins over its running title, but the last field stays false.
    item.setTransformError(QStringLiteral("Couldn't complete that. Try again."));
    item.setTransformInFlightTitle(QStringLiteral("Summarizing"));
    EXPECT_EQ(StatusLine::transform(item, true, start),
              (StatusLine{Kind::error, QStringLiteral("Couldn't complete that. Try again."), false}));
}

TEST(StatusLine, SwitchedOffOrIdleShowsNothing)
{
    // Carries both an error and work in flight, so the false flag alone must silence each status.
    ClipboardItem item = inFlightTranslation();
    item.setTranslationError(QStringLiteral("Failed"));
    item.setTransformInFlightTitle(QStringLiteral("Explaining"));
    EXPECT_EQ(StatusLine::translation(item, false, item.id, start).kind, Kind::none);
    EXPECT_EQ(StatusLine::transform(item, false, start).kind, Kind::none);

    ClipboardItem idle = ClipboardItem::makeText("x");
    idle.setTranslationTargetLanguage(QStringLiteral("de")); // a finished request's language, not the marker
    EXPECT_EQ(StatusLine::translation(idle, true, idle.id, start).kind, Kind::none);
    EXPECT_EQ(StatusLine::transform(idle, true, start).kind, Kind::none);
}

TEST(StatusLine, TransformShowsItsTitleAndClock)
{
    ClipboardItem item = ClipboardItem::makeText("long text");
    item.setTransformInFlightTitle(QStringLiteral("Summarizing"));
    EXPECT_EQ(StatusLine::transform(item, true, start).text, QStringLiteral("Summarizing\u2026"));
    // As with translations, the clock appears only once a start time is set; the title comes from
    // the item as given.
    item.setTransformStartedAt(start);
    EXPECT_EQ(StatusLine::transform(item, true, start.addSecs(7)).text, QStringLiteral("Summarizing\u2026 7s"));
}

} // namespace
