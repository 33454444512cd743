// The store's answers about snippet suggestions: which history rows and
// pins the picker marks, the banner's flag, and the dismissed list kept in
// the settings.
#include "StoreFixture.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

class SnippetSuggestionsTest : public StoreFixture {
protected:
    // A text copied, then reused `count` times over two days.
    ClipboardItem reused(const QString& text, int count)
    {
        ClipboardItem item = ClipboardItem::makeText(text);
        item.timestamp = clock.now().addDays(-2);
        item.suggestUseCount = count;
        item.setSuggestFirstUseAt(item.timestamp);
        item.setSuggestLastUseAt(clock.now());
        return item;
    }

    static QuickPin pin(const QString& text)
    {
        return QuickPin{QUuid::createUuid(), text, QDateTime::currentDateTimeUtc()};
    }

    const QString signature = QStringLiteral("Kind regards, Sam");
};

TEST_F(SnippetSuggestionsTest, PinsAndSnippetsCountByTheirNormalizedText)
{
    auto store = makeStore();
    const ClipboardItem once = reused(signature, 1);
    store->setItems({once});
    EXPECT_FALSE(store->isSuggestedSnippet(once));
    store->setQuickPins({pin(QStringLiteral("  Kind regards, Sam!\n"))});
    EXPECT_TRUE(store->isSuggestedSnippet(once)) << "a pinned text needs one reuse";
    EXPECT_TRUE(store->hasActiveSnippetSuggestion());

    store->addSnippet(QStringLiteral("Sign-off"), signature + QStringLiteral("."), std::nullopt);
    EXPECT_FALSE(store->isSuggestedSnippet(once)) << "already a snippet";
    EXPECT_FALSE(store->hasActiveSnippetSuggestion());
}

TEST_F(SnippetSuggestionsTest, TheSettingHidesSuggestionsButTheCountingGoesOn)
{
    auto store = makeStore();
    const ClipboardItem item = reused(signature, 2);
    store->setItems({item});
    StoreSettings settings = store->settings();
    settings.suggestSnippets = false;
    store->setSettings(settings);

    store->recordSuggestionUse(item.id, std::nullopt);
    EXPECT_EQ(store->items().first().suggestUseCount, 3);
    EXPECT_FALSE(store->isSuggestedSnippet(store->items().first()));
    EXPECT_FALSE(store->hasActiveSnippetSuggestion());
    EXPECT_FALSE(store->isSuggestedContent(signature));

    settings.suggestSnippets = true;
    store->setSettings(settings);
    EXPECT_TRUE(store->isSuggestedSnippet(store->items().first()));
    EXPECT_TRUE(store->hasActiveSnippetSuggestion());
}

TEST_F(SnippetSuggestionsTest, APinIsJudgedByTheNewestReusedCopyOfItsText)
{
    auto store = makeStore();
    ClipboardItem fresh = reused(signature, 3);
    fresh.setSuggestFirstUseAt(clock.now().addSecs(-60)); // reused, but within a day
    const ClipboardItem old = reused(signature, 5);
    const ClipboardItem neverReused = ClipboardItem::makeText(signature);
    store->setItems({neverReused, fresh, old});
    EXPECT_FALSE(store->isSuggestedContent(signature + QStringLiteral(".")))
        << "the newest reused copy does not qualify, so the older one is not asked";
    store->setItems({neverReused, old});
    EXPECT_TRUE(store->isSuggestedContent(signature + QStringLiteral(".")));
    EXPECT_FALSE(store->isSuggestedContent(QStringLiteral("something else entirely")));
}

TEST_F(SnippetSuggestionsTest, ADismissedTextIsNeverSuggestedAgainAndIsKeptByHashOnly)
{
    auto store = makeStore();
    const ClipboardItem item = reused(signature, 3);
    store->setItems({item});
    ASSERT_TRUE(store->isSuggestedSnippet(item));

    store->dismissSuggestion(signature + QStringLiteral("."));
    store->dismissSuggestion(QStringLiteral(" ") + signature);
    EXPECT_FALSE(store->isSuggestedSnippet(item));
    const QStringList stored = defaults.stringListValue(DismissedSuggestions::key).value_or(QStringList());
    EXPECT_EQ(stored, QStringList{SnippetSuggestionEngine::hash(signature)}) << "one hash, never the text";

    // A later run reads the list back.
    auto again = makeStore();
    again->setItems({item});
    EXPECT_FALSE(again->isSuggestedSnippet(item));
}

TEST_F(SnippetSuggestionsTest, TheDismissedListKeepsTheNewest200)
{
    auto store = makeStore();
    for (int i = 0; i < 201; ++i)
        store->dismissSuggestion(QStringLiteral("dismissed text number %1").arg(i));
    const QStringList stored = defaults.stringListValue(DismissedSuggestions::key).value_or(QStringList());
    ASSERT_EQ(stored.size(), 200);
    EXPECT_EQ(stored.first(), SnippetSuggestionEngine::hash(QStringLiteral("dismissed text number 1")));
    EXPECT_EQ(stored.last(), SnippetSuggestionEngine::hash(QStringLiteral("dismissed text number 200")));
}

TEST_F(SnippetSuggestionsTest, ADamagedDismissedListCountsAsEmpty)
{
    defaults.set(DismissedSuggestions::key, 42);
    auto store = makeStore();
    const ClipboardItem item = reused(signature, 3);
    store->setItems({item});
    EXPECT_TRUE(store->isSuggestedSnippet(item));
    store->dismissSuggestion(signature);
    EXPECT_FALSE(store->isSuggestedSnippet(item));
}

} // namespace

namespace {

// A copy of `text` with storage of its own, as a text read anew would have.
QString freshCopy(const QString& text) { return QString(text.constData(), text.size()); }

} // namespace

// The picker asks for every row it draws: a long text is put in canonical
// form and hashed once, not each time, and the answers still follow the
// snippets, pins and dismissals as they change.
TEST_F(SnippetSuggestionsTest, ALongTextIsWorkedOutOnceHoweverOftenItsRowIsDrawn)
{
    auto store = makeStore();
    const QString longText = freshCopy(QStringLiteral("Kind regards from all of us, Sam. ").repeated(150 * 1000));
    store->setItems({reused(longText, 3)});
    // Texts read from the settings have storage of their own, as these.
    const QString pinned = freshCopy(QStringLiteral("a pinned text of its own"));
    store->setQuickPins({pin(pinned)});
    store->addSnippet(QStringLiteral("Other"), freshCopy(QStringLiteral("another snippet entirely")), std::nullopt);
    const ClipboardItem shown = store->items().first();
    ASSERT_TRUE(store->isSuggestedSnippet(shown));
    ASSERT_FALSE(store->isSuggestedContent(pinned));

    const quint64 before = SnippetSuggestionEngine::wholeTextWorks();
    for (int row = 0; row < 20; ++row) {
        EXPECT_TRUE(store->isSuggestedSnippet(shown));
        EXPECT_TRUE(store->hasActiveSnippetSuggestion());
        EXPECT_FALSE(store->isSuggestedContent(pinned));
    }
    EXPECT_EQ(SnippetSuggestionEngine::wholeTextWorks(), before) << "a row drawn again read the long text";

    // The same characters as a snippet of their own: no longer suggested.
    store->addSnippet(QStringLiteral("Long"), freshCopy(longText), std::nullopt);
    EXPECT_FALSE(store->isSuggestedSnippet(shown));
    for (const PinnedSnippet& s : store->pinnedItems())
        if (s.title == QStringLiteral("Long"))
            store->removeSnippet(s.id);
    EXPECT_TRUE(store->isSuggestedSnippet(shown));
    store->dismissSuggestion(freshCopy(longText));
    EXPECT_FALSE(store->isSuggestedSnippet(shown));

    // A text set anew under the same id is judged by its new characters.
    ClipboardItem changed = shown;
    changed.content = freshCopy(signature);
    EXPECT_TRUE(store->isSuggestedSnippet(changed));
}

// A pin row asks at each paint whether its text is suggested: a long pin
// whose text the history holds, never pasted again, is not compared with
// that history text, while a pin pasted again still is suggested.
TEST_F(SnippetSuggestionsTest, APinRowComparesItsLongTextOnlyWithTextsPastedAgain)
{
    auto store = makeStore();
    const QString longText = freshCopy(QStringLiteral("GET /index.html 200 OK\n").repeated(200 * 1000));
    store->setItems({ClipboardItem::makeText(longText), reused(signature, 1)});
    store->setQuickPins({pin(freshCopy(longText)), pin(freshCopy(signature))});
    const QString longPin = store->quickPins().at(0).content;
    const QString reusedPin = store->quickPins().at(1).content;

    const quint64 before = HistoryIndex::keyUnitsCompared();
    for (int paint = 0; paint < 20; ++paint) {
        EXPECT_FALSE(store->isSuggestedContent(longPin));
        EXPECT_TRUE(store->isSuggestedContent(reusedPin));
    }
    EXPECT_LT(HistoryIndex::keyUnitsCompared() - before, quint64(longText.size()));
}

namespace {

PasteboardContents copiedText(const QString& text)
{
    PasteboardContents c;
    c.types = {QStringLiteral("text/plain")};
    c.text = text;
    return c;
}

// The banner's question answered by reading every history item, as the
// store's kept answer must agree with.
bool anyRowSuggested(const ClipboardManager& store)
{
    const QList<ClipboardItem> items = store.items();
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const ClipboardItem& item) { return store.isSuggestedSnippet(item); });
}

// A pinned text's mark found by reading the history from the top: its
// newest copy pasted again speaks for it.
bool newestReusedCopySuggested(const ClipboardManager& store, const QString& text)
{
    const QString key = SnippetSuggestionEngine::normalizedKey(text);
    for (const ClipboardItem& item : store.items())
        if (item.suggestUseCount > 0 && item.isText() && SnippetSuggestionEngine::normalizedKey(item.content.toString()) == key)
            return store.isSuggestedSnippet(item);
    return false;
}

} // namespace

// Whether any row is suggested, and whether a pinned text is, are kept as
// the history changes, not found by reading it all: after each kind of
// change the kept answers are the ones a read of every row gives.
TEST_F(SnippetSuggestionsTest, TheBannersAnswerFollowsEveryKindOfChangeToTheHistory)
{
    const QString often = QStringLiteral("Please find the invoice attached");
    const ClipboardItem suggested = reused(signature, 3);
    const ClipboardItem almost = reused(often, 2); // one reuse short
    const ClipboardItem plain = ClipboardItem::makeText(QStringLiteral("copied only once, long ago"));
    // Newer copies of the suggested text, told apart by a final mark: one
    // pasted again within the day (not worth a snippet yet), one not yet.
    ClipboardItem freshlyReused = reused(signature + QStringLiteral("!"), 3);
    freshlyReused.timestamp = clock.now();
    freshlyReused.setSuggestFirstUseAt(clock.now());
    ClipboardItem newerCopy = ClipboardItem::makeText(signature + QStringLiteral("?"));
    newerCopy.timestamp = clock.now();
    using Store = std::unique_ptr<ClipboardManager>;
    const auto copy = [&](ClipboardManager& store, const QString& text) {
        clock.advance(1000);
        pasteboard.simulateCopy(copiedText(text));
        store.checkClipboard();
        awaitCapture(store);
    };
    const auto reopened = [&](Store& store, bool inBackground) {
        store->saveClipboardHistory();
        store->waitForHistoryWrites();
        store.reset();
        ClipboardManager::Services services{&pasteboard, &front, &defaults, &clock, dir.path(), timings};
        services.loadHistoryInBackground = inBackground;
        store = std::make_unique<ClipboardManager>(services);
        lastStore = store.get();
        EXPECT_TRUE(waitUntil([&] { return !store->isHistoryLoading(); }));
    };

    struct Case {
        const char* change;
        QList<ClipboardItem> history;
        std::function<void(Store&)> make;
        bool suggested;
        bool suggestedBefore = false; // the change ends where it began
        // A pin of the case's text is marked (when not as `suggested`).
        std::optional<bool> pinMarked = {};
        std::optional<bool> pinMarkedBefore = {};
    };
    const QList<Case> cases = {
        {"an item pasted again", {plain, almost}, [&](Store& s) { s->recordSuggestionUse(almost.id, std::nullopt); },
         true},
        {"its text copied again", {plain, almost}, [&](Store& s) { copy(*s, often); }, true},
        {"its text copied again on top of it", {almost, plain}, [&](Store& s) { copy(*s, often); }, true},
        {"its counts changed in place", {plain, almost},
         [&](Store& s) { s->modifyItem(almost.id, [](ClipboardItem& i) { i.suggestUseCount = 3; }); }, true},
        {"the suggested item removed", {plain, suggested},
         [&](Store& s) {
             s->remove(suggested);
             nextTurn();
         },
         false},
        {"the suggested item pushed out by a copy", {plain, suggested},
         [&](Store& s) {
             StoreSettings settings = s->settings();
             settings.maxRemember = 2;
             s->setSettings(settings);
             copy(*s, QStringLiteral("a new text on top of it"));
         },
         false},
        {"its text edited", {suggested, plain},
         [&](Store& s) { s->updateItemContent(suggested.id, QStringLiteral("an edited text of some length")); }, false},
        {"the history cleared", {suggested, plain}, [&](Store& s) { s->clearAllFromPicker(); }, false},
        {"the clear undone", {suggested, plain},
         [&](Store& s) {
             s->clearAllFromPicker();
             s->undoLastClear();
         },
         true, true},
        {"the history loaded from disk", {plain, suggested}, [&](Store& s) { reopened(s, false); }, true, true},
        {"the history read in the background", {plain, suggested}, [&](Store& s) { reopened(s, true); }, true, true},
        {"a backup merged in", {plain},
         [&](Store& s) { s->mergeImportedHistory({{suggested}, {}, {}}, {}); }, true},
        {"its suggestion dismissed", {suggested, plain}, [&](Store& s) { s->dismissSuggestion(signature); }, false},
        // The banner stays; the pin follows the newest copy pasted again.
        {"a newer copy of its text pasted again", {newerCopy, plain, suggested},
         [&](Store& s) { s->recordSuggestionUse(newerCopy.id, std::nullopt); }, true, true, false, true},
        {"the newer copy pasted again removed", {freshlyReused, plain, suggested},
         [&](Store& s) {
             s->remove(freshlyReused);
             nextTurn();
         },
         true, true, true, false},
        {"the newer copy pasted again edited", {freshlyReused, plain, suggested},
         [&](Store& s) { s->updateItemContent(freshlyReused.id, QStringLiteral("an edited text of some length")); },
         true, true, true, false},
    };
    // Every text of the cases, with and without a final mark.
    QStringList texts;
    for (const QString& text : {signature, often, plain.content.toString(), QStringLiteral("an edited text of some length"),
                                QStringLiteral("a new text on top of it")})
        texts << text << text + QStringLiteral(".");
    const auto pinMarked = [&](const ClipboardManager& store) {
        return store.isSuggestedContent(signature + QStringLiteral(".")) || store.isSuggestedContent(often);
    };
    const auto pinsAsReadFromTheTop = [&](const ClipboardManager& store) {
        for (const QString& text : texts)
            EXPECT_EQ(store.isSuggestedContent(text), newestReusedCopySuggested(store, text)) << qPrintable(text);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        defaults.set(DismissedSuggestions::key, QStringList());
        Store store = makeStore();
        store->setItems(c.history);
        ASSERT_EQ(store->hasActiveSnippetSuggestion(), c.suggestedBefore || !c.suggested) << "before the change";
        EXPECT_EQ(pinMarked(*store), c.pinMarkedBefore.value_or(c.suggestedBefore || !c.suggested))
            << "before the change";
        pinsAsReadFromTheTop(*store);
        c.make(store);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->hasActiveSnippetSuggestion(), c.suggested);
        EXPECT_EQ(anyRowSuggested(*store), c.suggested);
        EXPECT_EQ(pinMarked(*store), c.pinMarked.value_or(c.suggested));
        pinsAsReadFromTheTop(*store);
        store->clearAllFromPicker(); // nothing of this case is read back by the next
        store->saveClipboardHistory();
        store->waitForHistoryWrites();
    }
}
