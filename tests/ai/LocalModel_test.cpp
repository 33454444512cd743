// The local model against a stub server on 127.0.0.1: how its answers map
// to the status the AI tab shows, the address check with its limits and
// reading of the reply, and time-outs that end in a plain sentence.
#include "RefusingPort.h"
#include "StubModelServer.h"
#include "TestEnvironment.h"
#include "ai/LLMClassifier.h"
#include "ai/TextTransformer.h"
#include "platform/http/OpenAiChatClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::StubModelServer;

namespace {

using Kind = LLMClassifier::Status::Kind;

// The model asks for `settings` through a lambda, so a test changes the address or the model's
// name in place and probes again, with no new classifier. `timings` has to be declared before
// `model`, whose initializer reads it.
struct LocalModel : ::testing::Test {
    LocalModel()
    {
        EXPECT_TRUE(server.start());
        settings.baseUrl = server.baseUrl();
    }

    // Starts a check and runs the event loop until it is over, so the status returned is a verdict
    // and not the passing "checking" state.
    LLMClassifier::Status probe(LLMClassifier& model)
    {
        model.refreshStatus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isProbing(); }, 30000));
        return model.status();
    }

    StubModelServer server;
    OpenAiChatClient client;
    // The address stays empty until the constructor has started the server and knows its port.
    ModelSettings settings{QString(), QStringLiteral("test-model")};
    LLMClassifier::Timings timings{2000, 2000, 2000};
    LLMClassifier model{&client, [this] { return settings; }, timings};
};

// Each step swaps the stub's reply and probes again, so the status has to follow the latest answer
// and not keep an earlier one.
TEST_F(LocalModel, StatusFollowsWhatTheServerSays)
{
    EXPECT_EQ(probe(model).kind, Kind::available);
    EXPECT_EQ(model.statusLabel(), QStringLiteral("The local model is on. Address detection is active."));

    server.modelsReply = StubModelServer::models({QStringLiteral("other-model")});
    EXPECT_EQ(probe(model).kind, Kind::modelNotReady) << "up, without the model";

    server.modelsReply = StubModelServer::models({QStringLiteral("test-model:latest")});
    EXPECT_EQ(probe(model).kind, Kind::available) << "a tag the server adds still names the model";

    // A 503 means the server is up and the model is on its way, so it is kept apart from the 500
    // below, which counts as a failure.
    server.modelsReply = {503, R"({"error":{"message":"Loading model"}})", false};
    EXPECT_EQ(probe(model).kind, Kind::modelNotReady) << "still loading";

    server.modelsReply = {500, R"({"error":{"message":"out of memory"}})", false};
    LLMClassifier::Status failing = probe(model);
    EXPECT_EQ(failing.kind, Kind::unavailable);
    // The reason joins the HTTP status with the message found inside the error object of the
    // reply's body.
    EXPECT_EQ(failing.reason, QStringLiteral("the model server answered HTTP 500: out of memory"));

    // Status 200 alone is not enough: the body has to be readable as a list of models.
    server.modelsReply = {200, "this is not json", false};
    EXPECT_EQ(probe(model).kind, Kind::unavailable);

    settings.model.clear(); // no name: the server's first model is used
    server.modelsReply = StubModelServer::models({QStringLiteral("only-model")});
    EXPECT_EQ(probe(model).kind, Kind::available);
}

TEST_F(LocalModel, NothingSetNonLoopbackAndRefusedAreToldApart)
{
    settings.baseUrl.clear();
    // No address is a state of its own, with a label that invites the user to set one up; the two
    // cases below have an address and fail for other reasons.
    EXPECT_EQ(probe(model).kind, Kind::notConfigured);
    EXPECT_EQ(model.statusLabel(),
              QStringLiteral("Pattern-matching only. Set up a local model below to add address detection."));

    // A local network address, but not a loopback one, so it is turned down with a reason that
    // states the rule.
    settings.baseUrl = QStringLiteral("http://192.168.0.10:8080");
    const LLMClassifier::Status remote = probe(model);
    EXPECT_EQ(remote.kind, Kind::unavailable);
    // Compares only the start, which leaves the rest of the label free to change.
    EXPECT_TRUE(model.statusLabel().startsWith(QStringLiteral("Pattern-matching only. Local model not available (only addresses on this computer")));

    // A port nobody listens on: refused.
    test::RefusingPort closed;
    ASSERT_TRUE(closed.isBound());
    settings.baseUrl = QStringLiteral("http://127.0.0.1:") + QString::number(closed.port());
    EXPECT_EQ(probe(model).kind, Kind::unavailable);
}

TEST_F(LocalModel, TheProbeDoesNotBlockAndAStalledServerEndsUnavailable)
{
    server.modelsReply = StubModelServer::stalled();
    model.refreshStatus();
    // A port of 0 would mean the server is not listening, and the probe would then fail at once
    // instead of stalling.
    ASSERT_FALSE(server.baseUrl().endsWith(QStringLiteral(":0")));
    // Holds because the event loop has not run since refreshStatus().
    EXPECT_EQ(model.status().kind, Kind::checking) << "the answer comes later, never on the spot";
    // The change comes from the model's limit of 2000 ms; the 30 seconds are only the test's own
    // patience.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.status().kind == Kind::unavailable; }, 30000));
}

// Turns the callback into a return value by running the event loop until it comes. An empty result
// covers "not an address", "too short to ask" and a failed request alike, so a test that must tell
// them apart looks at the server's call count or the log.
std::optional<ItemCategory> classify(LLMClassifier& model, const QString& text, bool* answered = nullptr)
{
    bool done = false;
    std::optional<ItemCategory> result;
    QObject context;
    model.classify(text, &context, [&](std::optional<ItemCategory> c) {
        result = c;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    if (answered)
        *answered = done;
    return result;
}

TEST_F(LocalModel, AddressCheckPromptLimitsAndReading)
{
    // Gets the model to available first, so that the empty result below is due to the text's
    // length.
    probe(model);
    // 19 characters after trimming: no call at all.
    EXPECT_EQ(classify(model, QStringLiteral("\n\n  1234567890123456789  \n")), std::nullopt);
    EXPECT_EQ(server.chatCalls(), 0);

    // Upper case and the blanks around the word must not matter.
    server.chatReplies = {StubModelServer::chat(QStringLiteral("  ADDRESS\n"))};
    const QString longText = QStringLiteral("  ") + QString(800, QLatin1Char('a')) + QStringLiteral("  ");
    EXPECT_EQ(classify(model, longText), ItemCategory::address);
    EXPECT_EQ(server.prompt(0), LLMClassifier::classifyPrompt(longText));
    // 804 characters go in. The blanks at the ends are taken off before the cut, so the prompt
    // ends in 500 letters and not in two spaces and 498 letters.
    EXPECT_TRUE(server.prompt(0).endsWith(QStringLiteral("Text:\n") + QString(500, QLatin1Char('a'))));

    // Characters as a reader counts them: ten emoji are ten, not twenty, and
    // the cut at 500 never leaves half of one behind.
    const QString wave = QString::fromUtf8("\xF0\x9F\x91\x8B");
    EXPECT_EQ(classify(model, wave.repeated(10)), std::nullopt);
    // Still the one call from the long text above.
    EXPECT_EQ(server.chatCalls(), 1) << "too short to ask about";
    // The leading "a" puts each emoji at an odd position. A cut after 500 UTF-16 units would end
    // in the first half of one; counted by characters, "a" and 499 whole emoji stay.
    const QString prompt = LLMClassifier::classifyPrompt(QStringLiteral("a") + wave.repeated(600));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("Text:\na") + wave.repeated(499)));
    EXPECT_FALSE(prompt.back().isHighSurrogate());

    struct Case {
        const char* reply;
        std::optional<ItemCategory> result;
    };
    // Reasoning between think tags is dropped, then the rest has to be the bare word: a full stop
    // or a sentence around it is no match.
    const Case cases[] = {
        {"<think>It has a street and a postcode.</think>\naddress", ItemCategory::address},
        {"address.", std::nullopt},
        {"This is an address", std::nullopt},
        {"other", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // One reply per round, so each case gets its own.
        server.chatReplies = {StubModelServer::chat(QString::fromUtf8(c.reply))};
        EXPECT_EQ(classify(model, QStringLiteral("221B Baker Street, London NW1 6XE")), c.result) << c.reply;
    }
    // A failing or malformed answer is no category, and logged as an error.
    server.chatReplies = {{500, "{}", false}, {200, "{not json", false}};
    EXPECT_EQ(classify(model, QStringLiteral("221B Baker Street, London NW1 6XE")), std::nullopt);
    EXPECT_EQ(classify(model, QStringLiteral("221B Baker Street, London NW1 6XE")), std::nullopt);
    // An empty result alone would not show that the requests failed; the log does.
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("LLM_CLASSIFY | ms=")));
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("result=error")));
}

TEST_F(LocalModel, TransformsSendTheirPromptAndTimeOutWithASentence)
{
    probe(model);
    server.chatReplies = {StubModelServer::chat(QStringLiteral("  <think>hm</think> A short summary. \n"))};
    std::optional<TextTransformer::Outcome> outcome;
    TextTransformer::run(model, TextTransformer::Action::summarize, QStringLiteral("Long text"),
                         [&](const TextTransformer::Outcome& o) { outcome = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    // Both the think block and the blanks around the answer are gone.
    EXPECT_EQ(outcome->result, QStringLiteral("A short summary."));
    EXPECT_EQ(server.prompt(0), TextTransformer::prompt(TextTransformer::Action::summarize, QStringLiteral("Long text")));
    // With no text given, only the fixed wording is counted, so adding or dropping a single
    // character in a prompt fails here.
    EXPECT_EQ(TextTransformer::prompt(TextTransformer::Action::summarize, {}).size(), 226);
    EXPECT_EQ(TextTransformer::prompt(TextTransformer::Action::makeList, {}).size(), 178);
    EXPECT_EQ(TextTransformer::prompt(TextTransformer::Action::explain, {}).size(), 239);
    EXPECT_EQ(TextTransformer::prompt(TextTransformer::Action::actionItems, {}).size(), 233);

    server.chatReplies = {StubModelServer::stalled()};
    // Emptied before each new run, or the wait would end on the outcome of the run before.
    outcome.reset();
    TextTransformer::run(model, TextTransformer::Action::explain, QStringLiteral("x"),
                         [&](const TextTransformer::Outcome& o) { outcome = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    // A time-out has a sentence but no result, so the two cannot be mistaken for each other.
    EXPECT_FALSE(outcome->result);
    EXPECT_EQ(outcome->error, QStringLiteral("The local model didn't answer within 2 seconds. Try again."));

    // Only blanks: nothing is left after trimming, which is reported as an error of its own and
    // not as an empty result.
    server.chatReplies = {StubModelServer::chat(QStringLiteral("   \n"))};
    outcome.reset();
    TextTransformer::run(model, TextTransformer::Action::explain, QStringLiteral("x"),
                         [&](const TextTransformer::Outcome& o) { outcome = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    EXPECT_EQ(outcome->error, QStringLiteral("The local model didn't return anything. Try again."));
}

TEST(ChatClient, RequestsGoToTheApiRoutesOnly)
{
    StubModelServer server;
    ASSERT_TRUE(server.start());
    OpenAiChatClient client;
    std::optional<ChatCompletion> reply;
    // A base that already ends in /v1 is not doubled.
    client.complete(QUrl(server.baseUrl() + QStringLiteral("/v1/")), QStringLiteral("m"), QStringLiteral("hi"), 5000,
                    [&](ChatCompletion c) { reply = c; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 30000));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().method, "POST");
    // The base has both /v1 and a trailing slash, and neither may turn up twice in the path.
    EXPECT_EQ(server.requests.first().path, "/v1/chat/completions");
    const QJsonObject body = QJsonDocument::fromJson(server.requests.first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("m"));
    // The default of true makes a missing field fail as well: the request has to say outright that
    // it wants no stream.
    EXPECT_FALSE(body.value(QStringLiteral("stream")).toBool(true));
    EXPECT_TRUE(reply->ok);
}

} // namespace
