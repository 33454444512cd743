// The metadata line of a row (merge badge, extra fact, source, age through
// an injected clock) and the context line's text.
#include "picker/rows/MetadataLine.h"
#include "platform/Clock.h"

#include "RowTestPrinting.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A fixed UTC instant keeps the expected ages independent of the machine's clock and time zone.
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// Overwrites the timestamp that makeText gave the item, so its age against `now` is exactly
// `seconds`.
ClipboardItem itemCopiedAgo(qint64 seconds)
{
    ClipboardItem item = ClipboardItem::makeText("text");
    item.timestamp = now.addSecs(-seconds);
    return item;
}

TEST(MetadataLine, ShowsTheAgeByTheInjectedClock)
{
    ManualClock clock(now);
    struct Case {
        qint64 secondsAgo;
        const char* age;
    };
    // The cases step through the units: 5 * 60 = 300 seconds reads "5 min" and 2 * 86400 = 172800
    // seconds reads "2d". Below a minute there are two forms, since 2 seconds is "Just now" but 45
    // is counted.
    for (const Case& c : {Case{2, "Just now"}, Case{45, "45s"}, Case{5 * 60, "5 min"}, Case{3 * 3600, "3h"},
                          Case{2 * 86400, "2d"}}) {
        const MetadataLine line = MetadataLine::forItem(itemCopiedAgo(c.secondsAgo), std::nullopt, clock);
        EXPECT_EQ(line.text(), c.age) << c.secondsAgo;
    }
    // The clock moves, the line follows when built again.
    const ClipboardItem item = itemCopiedAgo(30);
    // The clock advances in milliseconds. The item was 30 seconds old and is now 90, which reads
    // "1 min": a started minute does not count.
    clock.advance(60 * 1000);
    EXPECT_EQ(MetadataLine::forItem(item, std::nullopt, clock).age, "1 min");
}

TEST(MetadataLine, JoinsItsPartsWithMiddleDots)
{
    ManualClock clock(now);
    // 300 seconds is the "5 min" that ends each expected text below.
    ClipboardItem item = itemCopiedAgo(300);

    struct Case {
        const char* name;
        std::optional<QString> app;
        std::optional<QString> title;
        bool merged;
        std::optional<QString> extra;
        QString text;
    };
    const QList<Case> cases{
        {"age only", {}, {}, false, {}, "5 min"},
        {"source and title", "Firefox", "Release notes", false, {}, QStringLiteral("Firefox \u2014 Release notes \u00B7 5 min")},
        {"empty title is left out", "Firefox", "", false, {}, QStringLiteral("Firefox \u00B7 5 min")},
        {"a title without source is not shown", {}, "Orphan", false, {}, "5 min"},
        {"merged items name no source", "Firefox", "Notes", true, {}, QStringLiteral("Merged 3 \u00B7 5 min")},
        {"extra fact before the source", "Files", {}, false, "12.3 kB",
         QStringLiteral("12.3 kB \u00B7 Files \u00B7 5 min")},
    };
    for (const Case& c : cases) {
        // One item serves all cases, so every field a case varies is written again; a merged flag
        // left from the case before would hide the source.
        item.sourceApp = c.app;
        item.sourceWindowTitle = c.title;
        item.isMerged = c.merged;
        item.mergedCount = c.merged ? 3 : 0;
        const MetadataLine line = MetadataLine::forItem(item, c.extra, clock);
        EXPECT_EQ(line.text(), c.text) << c.name;
        // The badge exists exactly when the item is merged; an unmerged item gives no value rather
        // than an empty text.
        EXPECT_EQ(line.badgeText().has_value(), c.merged) << c.name;
    }
}

TEST(MetadataLine, FileSizeReadsAsTheFileManagerWritesIt)
{
    // Sizes count in thousands: 12345 / 1000 gives 12.3, where 1024 would give 12.1. Below one
    // thousand the plain byte count stands.
    EXPECT_EQ(fileSizeText(12345), "12.3 kB");
    EXPECT_EQ(fileSizeText(512), "512 bytes");
}

TEST(ContextLine, ShowsTheSurroundingTextWithABlankForTheCopiedPart)
{
    using Runs = QList<StyledRun>;
    // The copied text itself, "brown" below, appears in no run; this accented blank takes its
    // place.
    const StyledRun blank{"___", FontRole::context, ColorRole::accent, {}};
    auto meta = [](const QString& text) { return StyledRun{text, FontRole::context, ColorRole::metadataText, {}}; };

    struct Case {
        const char* name;
        std::optional<QString> before;
        std::optional<QString> after;
        bool shown;
        Runs runs;
    };
    // Whether the line is shown depends on a context being set, not on its having text: two empty
    // strings still count as shown, two unset ones do not. The joining space belongs to the
    // context's run, on the side of the blank, and an empty context adds no run at all.
    const QList<Case> cases{
        {"none", {}, {}, false, {blank}},
        {"both", "the quick", "fox", true, {meta("the quick "), blank, meta(" fox")}},
        {"before only", "the quick", {}, true, {meta("the quick "), blank}},
        {"after only", {}, "fox", true, {blank, meta(" fox")}},
        {"both empty", "", "", true, {blank}},
    };
    for (const Case& c : cases) {
        ClipboardItem item = ClipboardItem::makeText("brown");
        item.setSourceContextBefore(c.before);
        item.setSourceContextAfter(c.after);
        EXPECT_EQ(ContextLine::isShown(item), c.shown) << c.name;
        EXPECT_EQ(ContextLine::text(item).runs(), c.runs) << c.name;
    }
}

} // namespace
