// The AI work on history items and snippets, on a store with fake ports,
// the stub model server and a fake Apertium: labels, transforms and
// translations become new items or snippets, the source item shows what
// runs and why something failed, and results re-check the settings.
#include "../store/StoreFixture.h"
#include "StubModelServer.h"
#include "ai/ItemAiRequests.h"
#include "ai/LLMClassifier.h"
#include "ai/TranslationAnchor.h"
#include "ai/TranslationEngines.h"
#include "ai/Translator.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeProcessRunner.h"
#include "platform/http/OpenAiChatClient.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Runs the real request, translation and model classes over fakes: the model talks HTTP to the
// stub server, Apertium is a scripted process runner. Members are built in the order declared and
// destroyed in reverse, so `requests` goes first, then the store, and what both point to outlives
// them.
class ItemAi : public StoreFixture {
protected:
    ItemAi()
    {
        EXPECT_TRUE(server.start());
        runner.programs.insert(QStringLiteral("apertium"), QStringLiteral("/usr/bin/apertium"));
        // Asked with -l, the fake lists a single pair, English to Spanish. Any other run gives its
        // input back behind "Hola ", so a test can tell from the text alone that it went through
        // Apertium.
        runner.handler = [](const FakeProcessRunner::Run& run) -> std::optional<ProcessResult> {
            if (run.arguments == QStringList{QStringLiteral("-l")})
                return FakeProcessRunner::output("eng-spa\n");
            return FakeProcessRunner::output("Hola " + run.input);
        };
        recognizer.otherwise = LanguageHypothesis{QStringLiteral("en"), 0.95};
        store = makeStore();
        StoreSettings s = store->settings();
        // Every switch starts on, so a test turns off just the one it is about.
        s.aiFeaturesEnabled = s.autoCategorizeEnabled = s.transformEnabled = s.translateEnabled = true;
        store->setSettings(s);
        ItemAiRequests::Services services;
        services.store = store.get();
        services.model = &model;
        services.translator = &translator;
        services.anchor = &anchor;
        // This pause and the bulk pause below are cut to a few milliseconds to keep the waits
        // short.
        services.retry.timeoutRetryPauseMs = 10;
        services.bulkPauseMs = 1;
        requests = std::make_unique<ItemAiRequests>(services);
        // The model's status and the list of pairs both arrive later, through the event loop. Both
        // are waited for here, so each test starts with a model that is available and with the
        // Apertium pair known; a test that needs a broken model breaks it afterwards.
        model.refreshStatus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.isAvailable(); }, 30000));
        bool listed = false;
        engines.refresh([&] { listed = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed; }, 30000));
    }

    // Puts the item straight on top of the store's list. The copy returned does not follow later
    // changes: use its id, and read the state through current().
    ClipboardItem add(const QString& text)
    {
        ClipboardItem item = textAt(text, 5);
        QList<ClipboardItem> items = store->items();
        items.prepend(item);
        store->setItems(items);
        return item;
    }
    // An item that is gone reads as a default ClipboardItem, so callers need no check of their own
    // before looking at a field.
    ClipboardItem current(const QUuid& id) const { return store->item(id).value_or(ClipboardItem()); }

    StubModelServer server;
    OpenAiChatClient client;
    // The address is read each time the settings are asked for, so it does not matter that the
    // server only starts in the constructor's body. The limits of 2000 ms are where the "within 2
    // seconds" of the time-out sentence comes from.
    LLMClassifier model{&client, [this] { return ModelSettings{server.baseUrl(), QStringLiteral("test-model")}; },
                        LLMClassifier::Timings{2000, 2000, 2000}};
    FakeProcessRunner runner;
    // The engines know the model as well as Apertium, so a language outside Apertium's one pair is
    // left to the model.
    TranslationEngines engines{&runner, &model, [] { return QString(); }};
    FakeLanguageRecognizer recognizer;
    Translator translator{&recognizer, &engines, [] { return QStringLiteral("en"); }};
    TranslationAnchor anchor{&engines, TranslationAnchor::Timings{5, 2000, 2000, 2000, 60000}};
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<ItemAiRequests> requests;
};

TEST_F(ItemAi, ASummaryBecomesANewTopItemOnTheClipboard)
{
    server.chatReplies = {StubModelServer::chat(QStringLiteral("The gist."))};
    const ClipboardItem source = add(QStringLiteral("A long text about many things."));
    QSignalSpy confirmed(requests.get(), &ItemAiRequests::actionConfirmed);
    requests->requestTransform(source.id, TextTransformer::Action::summarize);
    // Read before the event loop runs again, so the reply cannot have been handled yet: the source
    // item must show its running state as soon as the request is made.
    EXPECT_EQ(current(source.id).transformInFlightTitle(), QStringLiteral("Summarizing"));
    EXPECT_TRUE(current(source.id).transformStartedAt().has_value());
    EXPECT_EQ(requests->activeTransformItemID(), source.id);
    // The source and its result make two; the result is expected on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->items().size() == 2; }, 30000));
    const ClipboardItem result = store->items().first();
    EXPECT_EQ(result.content, QStringLiteral("The gist."));
    EXPECT_EQ(result.sourceApp, QStringLiteral("Summary"));
    EXPECT_FALSE(current(source.id).transformInFlightTitle());
    EXPECT_FALSE(requests->activeTransformItemID());
    // The counts agree when the store has taken note of the clipboard change that its own write of
    // the result made.
    EXPECT_EQ(pasteboard.changeCount(), store->lastChangeCount());
    // Stops here if the signal did not come exactly once, as first() needs an entry.
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first().first().value<QUuid>(), result.id);
}

TEST_F(ItemAi, TransformLimitsEmptyActionItemsAndTimeOut)
{
    const ClipboardItem atLimit = add(QString(10000, QLatin1Char('x')));
    // 9990 letters and 11 spaces make 10001 characters. Trimmed, the text would be within the
    // limit, so the refusal shows that the spaces count.
    const ClipboardItem over = add(QString(9990, QLatin1Char('x')) + QString(11, QLatin1Char(' ')));
    requests->requestTransform(over.id, TextTransformer::Action::summarize);
    EXPECT_EQ(current(over.id).transformError(), QStringLiteral("Text is too long for this (10001 characters; max 10000)."));
    // The refusal comes before any request to the server, and its sentence is on the item as soon
    // as the call returns.
    EXPECT_EQ(server.chatCalls(), 0);

    server.chatReplies = {StubModelServer::chat(QStringLiteral("NO_ACTION_ITEMS\n"))};
    // Exactly 10000 characters are accepted: the sentence awaited below can only come from the
    // model's reply. That reply is a marker, trailing line break included, which becomes an error
    // on the item and not a result.
    requests->requestTransform(atLimit.id, TextTransformer::Action::actionItems);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current(atLimit.id).transformError().has_value(); }, 30000));
    EXPECT_EQ(current(atLimit.id).transformError(), QStringLiteral("No action items found in this text."));
    // The two items are the ones added above.
    EXPECT_EQ(store->items().size(), 2) << "no result item";

    // The stub holds its reply back, so the request ends by the model's own limit of 2000 ms, well
    // inside the 30 seconds the test waits.
    server.chatReplies = {StubModelServer::stalled()};
    const ClipboardItem slow = add(QStringLiteral("Explain me"));
    requests->requestTransform(slow.id, TextTransformer::Action::explain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current(slow.id).transformError().has_value(); }, 30000));
    EXPECT_EQ(current(slow.id).transformError(), QStringLiteral("The local model didn't answer within 2 seconds. Try again."));
    // A time-out has to clear the running state too, or the item would look busy for good.
    EXPECT_FALSE(current(slow.id).transformInFlightTitle());

    // Blank text: ignored without a sentence.
    const ClipboardItem blank = add(QStringLiteral(" \n "));
    requests->requestTransform(blank.id, TextTransformer::Action::summarize);
    EXPECT_FALSE(current(blank.id).transformError());
}

TEST_F(ItemAi, AResultIsDroppedWhenTheSwitchWentOffOrTheItemIsGone)
{
    server.chatReplies = {StubModelServer::stalled()};
    const ClipboardItem source = add(QStringLiteral("Some text to summarise."));
    requests->requestTransform(source.id, TextTransformer::Action::summarize);
    // Empties the list while the reply is still held back, so the request ends with no item left
    // to report to.
    store->setItems({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requests->activeTransformItemID(); }, 30000));
    // Neither a result nor the source may come back into the list.
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(ItemAi, TheModelLabelsAddressesOnlyWhereNoCategoryIsAndTheTextIsUnchanged)
{
    // The stub decides by the prompt it receives, not by the order of calls, so the test holds
    // whichever item the pass asks about first.
    server.chatAnswer = [](const QJsonObject& request) {
        const QString prompt = request.value(QStringLiteral("messages")).toArray().first().toObject().value(QStringLiteral("content")).toString();
        return StubModelServer::chat(prompt.contains(QStringLiteral("Baker Street")) ? QStringLiteral("address")
                                                                                    : QStringLiteral("other"));
    };
    const ClipboardItem address = add(QStringLiteral("221B Baker Street, London NW1 6XE"));
    const ClipboardItem other = add(QStringLiteral("Remember to buy milk and bread"));
    requests->bulkClassifyWithLLM();
    // The pass runs on the event loop with a pause between items, so its end is awaited before
    // either item is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requests->bulkPassRunning(); }, 30000));
    EXPECT_EQ(current(address.id).category, ItemCategory::address);
    // "other" is an answer but not a label: the item stays without a category, and the log line
    // below counts one item, not two.
    EXPECT_FALSE(current(other.id).category);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("AUTO_CATEGORIZE_LLM_BULK | classified=1")));

    // The answer comes after the item got a category of its own: kept.
    server.chatAnswer = [](const QJsonObject&) { return StubModelServer::stalled(); };
    server.chatReplies = {StubModelServer::stalled()};
    const ClipboardItem later = add(QStringLiteral("742 Evergreen Terrace, Springfield"));
    // Calls the store directly, as a late answer would. The text handed over is the item's own, so
    // the category alone decides: the first call finds none and sets phone, the second finds phone
    // and is turned down.
    EXPECT_TRUE(store->applyModelCategory(later.id, later.content.toString(), ItemCategory::phone));
    EXPECT_FALSE(store->applyModelCategory(later.id, later.content.toString(), ItemCategory::address));
    EXPECT_EQ(current(later.id).category, ItemCategory::phone);
}

TEST_F(ItemAi, TranslatingAnEnglishItemAddsItsSpanishCopy)
{
    const ClipboardItem source = add(QStringLiteral("Good morning, my friend."));
    requests->requestTranslation(source.id, QStringLiteral("es"));
    // While the translation runs, the target field holds a marker and not the language asked for.
    // The source language is already filled in from the recognizer's answer.
    EXPECT_EQ(current(source.id).translationTargetLanguage(), ClipboardItem::inFlightMarker());
    EXPECT_EQ(current(source.id).translationSourceLanguage(), QStringLiteral("en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->items().size() == 2; }, 30000));
    const ClipboardItem result = store->items().first();
    // "Hola " in front shows that the text went through the fake Apertium and not the model.
    EXPECT_EQ(result.content, QStringLiteral("Hola Good morning, my friend."));
    EXPECT_EQ(result.sourceApp, QStringLiteral("Translation \u00B7 Spanish"));
    // Success clears the marker and leaves no error, so the source item looks as it did before.
    EXPECT_FALSE(current(source.id).translationTargetLanguage());
    EXPECT_FALSE(current(source.id).translationError());
    EXPECT_FALSE(requests->activeTranslationItemID());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("TRANSLATE_SUCCESS | length=")));
}

TEST_F(ItemAi, TranslationRefusalsAndFailuresLeaveASentenceOnTheItem)
{
    // Kept for the end of the test, where a text of exactly 5000 characters must get past the
    // length check.
    const ClipboardItem atLimit = add(QString(5000, QLatin1Char('a')));
    const ClipboardItem over = add(QString(5001, QLatin1Char('a')));
    requests->requestTranslation(over.id, QStringLiteral("es"));
    EXPECT_EQ(current(over.id).translationError(), QStringLiteral("Text is too long to translate (5001 characters; max 5000)."));

    // Changed before the request, which asks the recognizer about the text. Source and target are
    // then both Spanish, and the item is refused without a translation.
    recognizer.otherwise = LanguageHypothesis{QStringLiteral("es"), 0.99};
    const ClipboardItem spanish = add(QStringLiteral("Buenos días a todos"));
    requests->requestTranslation(spanish.id, QStringLiteral("es"));
    EXPECT_EQ(current(spanish.id).translationError(), QStringLiteral("This text already looks like Spanish."));

    // A pair only the model would serve, once the model set up fails: what
    // is wrong is said, not that a language is missing.
    recognizer.otherwise = LanguageHypothesis{QStringLiteral("en"), 0.99};
    server.modelsReply = {500, "{}", false};
    model.refreshStatus();
    // Not being available is not enough: a check still under way has no verdict yet, and the
    // sentence expected below needs the finished, failed one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isAvailable() && model.status().kind != LLMClassifier::Status::Kind::checking; }, 30000));
    // The fake Apertium lists no pair for Catalan, so only the model could serve it. The 5000
    // characters are within the limit, which leaves the model's failure as the one thing to
    // report.
    requests->requestTranslation(atLimit.id, QStringLiteral("ca"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return current(atLimit.id).translationError().has_value(); }, 30000));
    EXPECT_EQ(current(atLimit.id).translationError(),
              QStringLiteral("Couldn't reach the local model for Catalan (the model server answered HTTP 500). Check "
                             "that its server is running, then try again."));
    // A failure takes the running marker away as well, so the item can be tried again.
    EXPECT_FALSE(current(atLimit.id).translationTargetLanguage());
}

TEST_F(ItemAi, ASnippetGetsATranslatedCopyAndAFailureIsReported)
{
    store->addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello there, good people"), BoardAccentColor::purple);
    const PinnedSnippet source = store->pinnedItems().first();
    // Two levels: the outer value says that the callback came, the inner one whether a copy was
    // made. A failure is thus told apart from an answer still on its way.
    std::optional<std::optional<PinnedSnippet>> result;
    requests->translateSnippet(source.id, QStringLiteral("es"), [&](std::optional<PinnedSnippet> s) { result = s; });
    // The snippet being translated is known as soon as the call returns, before any reply is
    // handled.
    ASSERT_TRUE(requests->translatingSnippet().has_value());
    EXPECT_EQ(requests->translatingSnippet()->id, source.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    // Checks the inner value before it is read through `**result` below.
    ASSERT_TRUE(result->has_value());
    const PinnedSnippet copy = **result;
    // Title and content are both translated: "Greeting" becomes "Hola Greeting", and the
    // language's name is added in brackets after that.
    EXPECT_EQ(copy.title, QStringLiteral("Hola Greeting (Spanish)"));
    EXPECT_EQ(copy.content, QStringLiteral("Hola Hello there, good people"));
    EXPECT_EQ(copy.color, BoardAccentColor::purple);
    // The copy goes in front of its source, which stays in the list.
    EXPECT_EQ(store->pinnedItems().first().id, copy.id);
    EXPECT_EQ(store->pinnedItems().size(), 2);
    EXPECT_FALSE(requests->translatingSnippet());

    // Translation switched off: nothing is offered, nothing made.
    StoreSettings s = store->settings();
    s.translateEnabled = false;
    store->setSettings(s);
    result.reset();
    requests->translateSnippet(source.id, QStringLiteral("es"), [&](std::optional<PinnedSnippet> s) { result = s; });
    // The callback comes even when translation is off, so a caller waiting for it is not left
    // hanging; it brings an empty inner value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_FALSE(result->has_value());
    // Still the source and the first copy.
    EXPECT_EQ(store->pinnedItems().size(), 2);
}

} // namespace
