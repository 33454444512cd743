// The text around a copied selection: read off the main thread only while
// the user asks for it, from the application the copy came from, cleaned,
// and attached to the new item while it still fits the copy.
#include "StoreFixture.h"
#include "platform/fake/FakeSurroundingTextReader.h"
#include "store/SurroundingTextCapture.h"

#include <QCoreApplication>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A fake reader with one canned answer stands behind every store built here. A test sets the
// setting through makeReadingStore, drives copies through copyFrom, then waits for the answer,
// which is attached to the item some time after the copy itself is in. Setting holdReads on the
// reader keeps a read hanging until release, so a test can act while it is under way.
class SurroundingTextTest : public StoreFixture {
protected:
    SurroundingTextTest()
    {
        // The blanks at the inner ends are there on purpose: the item must end up with "alpha" and
        // "gamma", so a missing clean-up shows.
        SurroundingText answer;
        answer.before = QStringLiteral("alpha ");
        answer.after = QStringLiteral(" gamma");
        answer.found = true;
        answer.trace = {{QStringLiteral("AX_CTX_FOCUS_APP"), {{QStringLiteral("role"), QStringLiteral("entry")}}},
                        {QStringLiteral("AX_CTX_STRATEGY_NATIVE"),
                         {{QStringLiteral("before"), QStringLiteral("yes")}, {QStringLiteral("after"), QStringLiteral("yes")}}}};
        reader.setAnswer(answer);
    }

    // The setting is in the defaults before the store is constructed, so the store starts with it;
    // a later change has to go through setSettings.
    std::unique_ptr<ClipboardManager> makeReadingStore(bool contextOn = true)
    {
        defaults.set(QStringLiteral("captureSurroundingContext"), contextOn);
        return std::make_unique<ClipboardManager>(ClipboardManager::Services{
            &pasteboard, &front, &defaults, &clock, dir.path(), timings, &reader});
    }

    // The front application is set before the copy is made and checked, so the copy is put down to
    // it. On return the item is in the store, but its surrounding text may not be: awaitCapture
    // does not wait for a held read.
    void copyFrom(ClipboardManager& store, const QString& text, std::optional<qint64> pid = 4242)
    {
        FrontApp app;
        app.windowId = 9;
        app.bundleId = QStringLiteral("qvtextfield");
        app.name = QStringLiteral("Text Field");
        app.pid = pid;
        front.setFrontmost(app);
        PasteboardContents contents;
        contents.types = {QStringLiteral("text/plain")};
        contents.text = text;
        pasteboard.simulateCopy(contents);
        store.checkClipboard();
        awaitCapture(store);
    }

    // The store is given only a pointer to this. Each test holds its store in a local, which is
    // gone before the fixture's members are.
    FakeSurroundingTextReader reader;
};

TEST_F(SurroundingTextTest, TheTextAroundTheSelectionJoinsTheNewItem)
{
    auto store = makeReadingStore();
    copyFrom(*store, QStringLiteral("beta"));
    // The item is already there; only its context is still to come. value(0) gives a default item
    // on an empty list, so the poll needs no check of its own.
    ASSERT_TRUE(waitUntil([&] { return store->items().value(0).sourceContextBefore().has_value(); }));
    const ClipboardItem& top = store->items().first();
    EXPECT_EQ(top.content, QStringLiteral("beta"));
    EXPECT_EQ(top.sourceContextBefore(), QStringLiteral("alpha"));
    EXPECT_EQ(top.sourceContextAfter(), QStringLiteral("gamma"));
    EXPECT_EQ(reader.pids(), QList<qint64>{4242});
    EXPECT_EQ(reader.selections().value(0), QStringLiteral("beta"));
    EXPECT_EQ(reader.lengths(), std::make_pair(60, 30));
    // What the reader did is in the log, without the text.
    DiagnosticLogger::shared().flush();
    EXPECT_TRUE(log().contains(QStringLiteral("AX_CTX_STRATEGY_NATIVE | after=yes before=yes")));
    EXPECT_FALSE(log().contains(QStringLiteral("alpha")));
}

TEST_F(SurroundingTextTest, NothingIsReadWhileTheSettingIsOffOrForOurOwnWindows)
{
    auto store = makeReadingStore(false);
    copyFrom(*store, QStringLiteral("beta"));
    copyFrom(*store, QStringLiteral("no process known"), std::nullopt);
    StoreSettings settings = store->settings();
    settings.captureSurroundingContext = true;
    store->setSettings(settings);
    copyFrom(*store, QStringLiteral("from our own window"), QCoreApplication::applicationPid());
    copyFrom(*store, QStringLiteral("now it reads"));
    // This last copy proves the earlier ones started nothing: had one of them been read, its text
    // and not this one would be the first selection.
    ASSERT_TRUE(waitUntil([&] { return reader.readsStarted() == 1; }));
    EXPECT_EQ(reader.selections().value(0), QStringLiteral("now it reads"));
}

TEST_F(SurroundingTextTest, AResultThatNoLongerFitsTheTopItemIsDropped)
{
    auto store = makeReadingStore();
    reader.holdReads = true;
    copyFrom(*store, QStringLiteral("first"));
    // The read of "first" must be under way before the next copies, or one of them could take its
    // place.
    ASSERT_TRUE(waitUntil([&] { return reader.readsStarted() == 1; }));
    // Two more copies while the first read hangs: only the newest is read next.
    copyFrom(*store, QStringLiteral("second"));
    copyFrom(*store, QStringLiteral("third"));
    reader.release();
    ASSERT_TRUE(waitUntil([&] { return reader.readsStarted() == 2; }));
    EXPECT_EQ(reader.selections().value(1), QStringLiteral("third"));
    // holdReads is still on, so the second read hangs as well and needs its own release.
    reader.release();
    ASSERT_TRUE(waitUntil([&] { return store->items().value(0).sourceContextBefore().has_value(); }));
    EXPECT_EQ(store->items().first().content, QStringLiteral("third"));
    // Items stand newest first: third at 0, second at 1, first at 2.
    EXPECT_FALSE(store->items().at(2).sourceContextBefore()) << "the first copy's late answer went nowhere";
    EXPECT_EQ(reader.readsStarted(), 2);
}

TEST_F(SurroundingTextTest, WhatTheItemHasIsNeverOverwritten)
{
    auto store = makeReadingStore();
    reader.holdReads = true;
    copyFrom(*store, QStringLiteral("beta"));
    ASSERT_TRUE(waitUntil([&] { return reader.readsStarted() == 1; }));
    QList<ClipboardItem> items = store->items();
    items.first().setSourceContextBefore(QStringLiteral("kept"));
    store->setItems(items);
    reader.release();
    // Waits on the text after, since the text before was set by hand and would end the wait at
    // once.
    ASSERT_TRUE(waitUntil([&] { return store->items().first().sourceContextAfter().has_value(); }));
    EXPECT_EQ(store->items().first().sourceContextBefore(), QStringLiteral("kept"));
    EXPECT_EQ(store->items().first().sourceContextAfter(), QStringLiteral("gamma"));
}

TEST(SurroundingTextCleaningTest, LineBreaksSpacesAndLongTokens)
{
    // The two sides of the limit: a run of 28 characters without a blank stays, one of 29 is
    // dropped whole, and "see", the run and "here" then become "see here" with a single blank.
    const QString twentyEight(28, QLatin1Char('x'));
    const QString twentyNine(29, QLatin1Char('y'));
    struct Case {
        QString raw;
        std::optional<QString> clean;
    };
    // When nothing is left after cleaning, the result is nullopt and not an empty string, so an
    // item never carries a blank context.
    const Case cases[] = {
        {QStringLiteral("alpha "), QStringLiteral("alpha")},
        {QStringLiteral("\tline one\r\nline  two\t"), QStringLiteral("line one line two")},
        {QStringLiteral("see ") + twentyEight + QStringLiteral(" here"), QStringLiteral("see ") + twentyEight + QStringLiteral(" here")},
        {QStringLiteral("see ") + twentyNine + QStringLiteral(" here"), QStringLiteral("see here")},
        {twentyNine, std::nullopt},
        {QStringLiteral(" \n\t "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SurroundingTextCapture::sanitize(c.raw), c.clean) << c.raw.toStdString();
}

} // namespace
