// The translation driver: one operation at a time, paragraphs sent in one
// run (or one by one) and joined back, every wait bounded, a paragraph that runs out of
// time withdrawn (its process killed), and the retries around it all.
#include "TestEnvironment.h"
#include "ai/LLMClassifier.h"
#include "ai/TranslationAnchor.h"
#include "ai/TranslationEngines.h"
#include "ai/TranslationRetry.h"
#include "ai/Translator.h"
#include "platform/fake/FakeChatModelClient.h"
#include "platform/fake/FakeProcessRunner.h"
#include "store/DiagnosticLogger.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;

namespace {

// "ES" before every paragraph that has a letter: what the fake engine
// makes of its input.
QByteArray spanish(const QByteArray& input)
{
    QStringList paragraphs = QString::fromUtf8(input).split(QStringLiteral("\n\n"));
    for (QString& paragraph : paragraphs)
        if (std::any_of(paragraph.cbegin(), paragraph.cend(), [](QChar c) { return c.isLetter(); }))
            paragraph.prepend(QStringLiteral("ES"));
    return paragraphs.join(QStringLiteral("\n\n")).toUtf8();
}

// Apertium as a fake program: "-l" lists the modes, a mode's run answers
// "ES<text>" for every paragraph of its input that has a letter, unless
// the test holds it.
struct Driver : ::testing::Test {
    Driver()
    {
        // A log of this test's own: what it looks for was written by it.
        DiagnosticLogger::shared().setLogDirectory(logDir.path());
        runner.programs.insert(QStringLiteral("apertium"), QStringLiteral("/usr/bin/apertium"));
        runner.handler = [this](const FakeProcessRunner::Run& run) -> std::optional<ProcessResult> {
            if (run.arguments == QStringList{QStringLiteral("-l")}) {
                if (holdListing)
                    return std::nullopt;
                return FakeProcessRunner::output(modes);
            }
            if (hold)
                return std::nullopt;
            if (failOn && run.input.contains(*failOn)) {
                ProcessResult r = FakeProcessRunner::output({});
                r.exitCode = 1;
                r.standardError = "Error: boom\nmore";
                return r;
            }
            QByteArray out = spanish(run.input) + "\n";
            if (loseSeparators)
                out.replace("\n\n\xe2\x81\x82", "");
            return FakeProcessRunner::output(out);
        };
        timings.pauseMs = 5;
        timings.sessionWaitMs = 2000;
        timings.paragraphMs = 2000;
        timings.overallMs = 60000;
    }

    QList<QByteArray> translationInputs() const
    {
        QList<QByteArray> inputs;
        for (const auto& r : runner.runs)
            if (r->arguments != QStringList{QStringLiteral("-l")})
                inputs.append(r->input);
        return inputs;
    }

    // The paragraphs with words that reached the engine, in order.
    QStringList sentPieces() const
    {
        QStringList pieces;
        for (const QByteArray& input : translationInputs())
            for (const QString& paragraph : QString::fromUtf8(input).split(QStringLiteral("\n\n")))
                if (std::any_of(paragraph.cbegin(), paragraph.cend(), [](QChar c) { return c.isLetter(); }))
                    pieces.append(paragraph);
        return pieces;
    }

    TranslationOutcome translate(TranslationAnchor& anchor, const QString& text, const QString& target = QStringLiteral("es"))
    {
        std::optional<TranslationOutcome> result;
        anchor.translate(text, QStringLiteral("en"), target, nullptr, [&](const TranslationOutcome& o) { result = o; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        return result.value_or(TranslationOutcome{});
    }

    QTemporaryDir logDir;
    FakeProcessRunner runner;
    QByteArray modes = "  eng-spa\n  spa-eng\n";
    bool hold = false;
    bool holdListing = false;
    bool loseSeparators = false; // the engine drops what keeps the pieces apart
    std::optional<QByteArray> failOn;
    TranslationAnchor::Timings timings;
    TranslationEngines engines{&runner, nullptr, [] { return QString(); }};
};

TEST(Paragraphs, SplitAtBlankLinesOnlyAndJoinBack)
{
    struct Case {
        const char* text;
        QStringList pieces;
    };
    const Case cases[] = {
        {"one paragraph\nwith a line break", {"one paragraph\nwith a line break"}},
        {"first\n\nsecond", {"first", "second"}},
        {"first\n\n\n\nsecond", {"first", "", "second"}},
        {"first\n\n   \n\nsecond", {"first", "   ", "second"}},
        {"first\n\n\nsecond", {"first", "\nsecond"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TranslationAnchor::splitParagraphs(text), c.pieces) << c.text;
        EXPECT_EQ(TranslationAnchor::joinParagraphs(c.pieces), text) << c.text;
    }
}

TEST_F(Driver, TranslatesAllParagraphsInOneRunAndKeepsTheLayout)
{
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome out = translate(anchor, QStringLiteral("Hello\n\n   \n\nWorld\n\n\nagain"));
    ASSERT_TRUE(out.ok) << out.error.description().toStdString();
    EXPECT_EQ(out.text, QStringLiteral("ESHello\n\n   \n\nESWorld\n\n\nESagain"));
    // Blank pieces are never sent, nor the white space around the words;
    // the rest in one process (a process start costs more than the
    // translating), with the fixed mode and the text only on standard input.
    EXPECT_EQ(translationInputs().size(), 1);
    EXPECT_EQ(sentPieces(), (QStringList{QStringLiteral("Hello"), QStringLiteral("World"), QStringLiteral("again")}));
    for (const auto& r : runner.runs)
        if (r->arguments != QStringList{QStringLiteral("-l")})
            EXPECT_EQ(r->arguments, (QStringList{QStringLiteral("-u"), QStringLiteral("eng-spa")}));
    const QString log = test::loggedText();
    EXPECT_EQ(log.count(QStringLiteral("TX_CHUNK_START")), 3);
    EXPECT_EQ(log.count(QStringLiteral("TX_CHUNK_DONE")), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("TX_SESSION_GOT")));
}

TEST_F(Driver, AddressesPathsAndCodeNeverReachTheEngine)
{
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome out = translate(
        anchor, QStringLiteral("Visit https://quorvane.app for more.\n\nRun `make` in ~/src, or mail anna@example.com."));
    ASSERT_TRUE(out.ok) << out.error.description().toStdString();
    EXPECT_EQ(out.text, QStringLiteral("ESVisit https://quorvane.app ESfor more.\n\n"
                                       "ESRun `make` ESin ~/srcES, or mail anna@example.com."));
    EXPECT_EQ(sentPieces(), (QStringList{QStringLiteral("Visit"), QStringLiteral("for more."), QStringLiteral("Run"),
                                         QStringLiteral("in"), QStringLiteral(", or mail")}));
    EXPECT_EQ(translationInputs().size(), 1);
}

TEST_F(Driver, PiecesTheEngineRunsTogetherAreSentAgainOneAtATime)
{
    loseSeparators = true;
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome out = translate(anchor, QStringLiteral("Hello\n\nWorld\n\nagain"));
    ASSERT_TRUE(out.ok) << out.error.description().toStdString();
    EXPECT_EQ(out.text, QStringLiteral("ESHello\n\nESWorld\n\nESagain"));
    EXPECT_EQ(translationInputs().mid(1), (QList<QByteArray>{"Hello", "World", "again"}));
}

TEST(PieceCase, APieceThatStartedSmallIsNotGivenACapital)
{
    // Engines capitalise every piece as a sentence's start; what followed
    // a kept address mid-sentence must not ("see https://example.org for
    // the red house" came back as "... Para la casa roja").
    const struct {
        const char* source;
        const char* translated;
        const char* kept;
    } cases[] = {
        {"for the red house", "Para la casa roja", "para la casa roja"},
        {" for more", " Para más", " para más"},
        {"Visit", "Visita", "Visita"},        // a capital in the source stays
        {"the URL", "URL del sitio", "URL del sitio"}, // an acronym stays
        {"42 items", "42 Artículos", "42 artículos"},
        {"", "Hola", "Hola"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationAnchor::keepLowerStart(QString::fromUtf8(c.source), QString::fromUtf8(c.translated)),
                  QString::fromUtf8(c.kept))
            << c.source;
}

TEST_F(Driver, AWhitespaceTextIsReturnedAsItIsWithoutAnyRequest)
{
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome out = translate(anchor, QStringLiteral(" \n\n \n"));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.text, QStringLiteral(" \n\n \n"));
    EXPECT_TRUE(translationInputs().isEmpty());
}

TEST_F(Driver, AFailingRunEndsTheTextWithTheEnginesReason)
{
    failOn = "two";
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome out = translate(anchor, QStringLiteral("one\n\ntwo\n\nthree"));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error.kind, TranslationError::Kind::underlying);
    EXPECT_EQ(out.error.description(), QStringLiteral("Apertium failed: Error: boom"));
    EXPECT_EQ(translationInputs().size(), 1) << "nothing is tried again";
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("TX_CHUNK_ERROR")));
}

TEST_F(Driver, AParagraphOutOfTimeIsKilledAndTheTextFails)
{
    hold = true;
    timings.paragraphMs = 50;
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome out = translate(anchor, QStringLiteral("slow\n\nnever sent"));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error.kind, TranslationError::Kind::sessionTimedOut);
    EXPECT_EQ(out.error.description(), QStringLiteral("Translation took too long. Please try again."));
    ASSERT_EQ(translationInputs().size(), 1);
    EXPECT_TRUE(runner.runs.back()->killed);
    const QString log = test::loggedText();
    EXPECT_TRUE(log.contains(QStringLiteral("TX_CHUNK_TIMEOUT")));
    EXPECT_FALSE(log.contains(QStringLiteral("TX_HOST_RESET")));
}

TEST_F(Driver, TheWholeTextsLimitStopsItBeforeTheNextParagraph)
{
    hold = true;
    timings.overallMs = 100;
    TranslationAnchor anchor(&engines, timings);
    std::optional<TranslationOutcome> result;
    anchor.translate(QStringLiteral("first\n\nsecond"), QStringLiteral("en"), QStringLiteral("es"), nullptr,
                     [&](const TranslationOutcome& o) { result = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return translationInputs().size() == 1; }, 30000));
    QElapsedTimer waited;
    waited.start();
    // The first paragraph answers after the text's limit has passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited.elapsed() > 150; }, 30000));
    FakeProcessRunner::finish(*runner.runs.back(), FakeProcessRunner::output("late"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->error.kind, TranslationError::Kind::sessionTimedOut);
    EXPECT_EQ(translationInputs().size(), 1) << "the second paragraph is never sent";
}

TEST_F(Driver, NoEngineInTimeResetsTheEnginesAndTheNextRequestListsAgain)
{
    holdListing = true;
    timings.sessionWaitMs = 50;
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome out = translate(anchor, QStringLiteral("Hello"));
    EXPECT_EQ(out.error.kind, TranslationError::Kind::sessionTimedOut);
    const QString log = test::loggedText();
    const qsizetype wait = log.indexOf(QStringLiteral("TX_WAIT_SESSION"));
    const qsizetype timeout = log.indexOf(QStringLiteral("TX_SESSION_TIMEOUT"));
    const qsizetype reset = log.indexOf(QStringLiteral("TX_HOST_RESET"));
    EXPECT_TRUE(wait >= 0 && wait < timeout && timeout < reset);

    holdListing = false;
    const TranslationOutcome second = translate(anchor, QStringLiteral("Hello"));
    EXPECT_TRUE(second.ok);
    int listings = 0;
    for (const auto& r : runner.runs)
        listings += r->arguments == QStringList{QStringLiteral("-l")};
    EXPECT_GE(listings, 2);
}

TEST_F(Driver, OperationsRunOneAtATimeInCallOrder)
{
    hold = true;
    TranslationAnchor anchor(&engines, timings);
    QStringList events;
    anchor.translate(QStringLiteral("one"), QStringLiteral("en"), QStringLiteral("es"),
                     [&] { events << QStringLiteral("active 1"); },
                     [&](const TranslationOutcome&) { events << QStringLiteral("done 1"); });
    anchor.translate(QStringLiteral("two"), QStringLiteral("en"), QStringLiteral("es"),
                     [&] { events << QStringLiteral("active 2"); },
                     [&](const TranslationOutcome&) { events << QStringLiteral("done 2"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return translationInputs().size() == 1; }, 30000));
    // While the first waits for its process, the second has not begun.
    EXPECT_EQ(events, QStringList{QStringLiteral("active 1")});
    EXPECT_EQ(translationInputs().size(), 1);
    FakeProcessRunner::finish(*runner.runs.back(), FakeProcessRunner::output("uno"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return translationInputs().size() == 2; }, 30000));
    FakeProcessRunner::finish(*runner.runs.back(), FakeProcessRunner::output("dos"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 4; }, 30000));
    EXPECT_EQ(events, (QStringList{QStringLiteral("active 1"), QStringLiteral("done 1"), QStringLiteral("active 2"),
                                   QStringLiteral("done 2")}));
}

TEST_F(Driver, APairNoEngineServesIsUnsupportedAndNamesThePackage)
{
    TranslationAnchor anchor(&engines, timings);
    const TranslationOutcome catalan = translate(anchor, QStringLiteral("Hello"), QStringLiteral("ca"));
    EXPECT_EQ(catalan.error.kind, TranslationError::Kind::unsupportedPair);
    EXPECT_EQ(catalan.error.package, QStringLiteral("apertium-eng-cat"));
    EXPECT_TRUE(catalan.error.description().contains(QStringLiteral("not available")));
    const TranslationOutcome swedish = translate(anchor, QStringLiteral("Hello"), QStringLiteral("sv"));
    EXPECT_EQ(swedish.error.kind, TranslationError::Kind::unsupportedPair);
    EXPECT_TRUE(swedish.error.package.isEmpty());
}

// --- Retries -------------------------------------------------------------------

TEST_F(Driver, ATimedOutAttemptIsTriedOnceMoreAfterAPause)
{
    timings.paragraphMs = 50;
    hold = true;
    TranslationAnchor anchor(&engines, timings);
    int active = 0;
    std::optional<TranslationOutcome> result;
    TranslationRetry::translateWithRetry(&anchor, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es"),
                                         [&] { ++active; }, [&](const TranslationOutcome& o) { result = o; }, {10});
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    // Two time-outs in a row: the second reaches the caller.
    EXPECT_EQ(result->error.kind, TranslationError::Kind::sessionTimedOut);
    EXPECT_EQ(translationInputs().size(), 2);
    EXPECT_EQ(active, 2) << "the retry is announced like the first attempt";
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("TRANSLATE_RETRY_TIMEOUT | target=es")));
}

TEST_F(Driver, AMissingPairIsLookedForAgainBeforeTheSecondAttempt)
{
    modes = "  eng-spa\n";
    bool listed = false;
    engines.refresh([&] { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 30000));
    TranslationAnchor anchor(&engines, timings);
    int active = 0;
    std::optional<TranslationOutcome> result;
    // The pair is installed while the first attempt fails.
    TranslationRetry::translateWithRetry(&anchor, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("ca"),
                                         [&] {
                                             ++active;
                                             modes = "  eng-spa\n  eng-cat\n";
                                         },
                                         [&](const TranslationOutcome& o) { result = o; }, {10});
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    ASSERT_TRUE(result->ok) << result->error.description().toStdString();
    EXPECT_EQ(result->text, QStringLiteral("ESHello"));
    EXPECT_EQ(active, 1) << "the second attempt runs without the callback";
    EXPECT_EQ(runner.runs.back()->arguments, (QStringList{QStringLiteral("-u"), QStringLiteral("eng-cat")}));
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("TRANSLATE_RETRY | reason=code_16_workaround")));
}

// A pair only the local model serves, with the model set up but its
// server down or without the model: the user hears what is wrong with the
// model, never that a language is missing or that a model should be set up.
TEST_F(Driver, APairForASetUpModelWhoseServerIsSilentSaysSo)
{
    struct Case {
        const char* what;
        ModelListing listing;
        TranslationError::Kind kind;
        const char* sentenceStart;
    };
    const Case cases[] = {
        {"refused", {ModelListing::Outcome::failed, {}, QStringLiteral("Connection refused")},
         TranslationError::Kind::modelNoAnswer, "Couldn't reach the local model for French (Connection refused)"},
        {"loading", {ModelListing::Outcome::loading, {}, {}}, TranslationError::Kind::modelNotReady,
         "The local model's server is running but doesn't serve the model yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeChatModelClient client;
        client.listing = c.listing;
        LLMClassifier model(&client, [] { return ModelSettings{QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("test-model")}; },
                            {});
        TranslationEngines withModel(&runner, &model, [] { return QString(); });
        TranslationAnchor anchor(&withModel, timings);
        std::optional<TranslationOutcome> result;
        TranslationRetry::translateWithRetry(&anchor, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("fr"),
                                             nullptr, [&](const TranslationOutcome& o) { result = o; }, {10});
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        EXPECT_FALSE(result->ok);
        EXPECT_EQ(result->error.kind, c.kind);
        const QString sentence = TranslationRetry::userFriendlyTranslationError(result->error, QStringLiteral("fr"));
        EXPECT_TRUE(sentence.startsWith(QString::fromUtf8(c.sentenceStart))) << sentence.toStdString();
        EXPECT_FALSE(sentence.contains(QStringLiteral("isn't installed"))) << sentence.toStdString();
        EXPECT_FALSE(sentence.contains(QStringLiteral("Set up a local model"))) << sentence.toStdString();

        // With no pair of Apertium's either, the settings say the same.
        const QByteArray pairs = std::exchange(modes, QByteArray());
        bool listed = false;
        withModel.refresh([&] { listed = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 30000));
        const Translator translator(nullptr, &withModel, [] { return QStringLiteral("en"); });
        EXPECT_TRUE(translator.statusLabel(QStringLiteral("fr"))
                        .startsWith(QStringLiteral("Translation is unavailable: The local model")))
            << translator.statusLabel(QStringLiteral("fr")).toStdString();
        modes = pairs;
    }
}

// A model known to be silent is not tried again, whatever words its
// server's reason holds: the words that start a retry for an engine's own
// failure ("not available", "offline", "timed out") are the server's here.
TEST_F(Driver, ASilentModelIsNotRetriedWhateverItsReasonSays)
{
    for (const char* reason : {"Service not available", "Host is offline", "Connection timed out"}) {
        SCOPED_TRACE(reason);
        FakeChatModelClient client;
        client.listing = {ModelListing::Outcome::failed, {}, QString::fromUtf8(reason)};
        LLMClassifier model(&client, [] { return ModelSettings{QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("test-model")}; },
                            {});
        model.refreshStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.status().kind == LLMClassifier::Status::Kind::unavailable; }, 30000));
        TranslationEngines withModel(&runner, &model, [] { return QString(); });
        TranslationAnchor anchor(&withModel, timings);
        const qsizetype retriesBefore = test::loggedText().count(QStringLiteral("TRANSLATE_RETRY"));
        const int probesBefore = client.listCalls;
        std::optional<TranslationOutcome> result;
        TranslationRetry::translateWithRetry(&anchor, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("fr"),
                                             nullptr, [&](const TranslationOutcome& o) { result = o; }, {10});
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        EXPECT_EQ(result->error.kind, TranslationError::Kind::modelNoAnswer);
        EXPECT_EQ(test::loggedText().count(QStringLiteral("TRANSLATE_RETRY")), retriesBefore);
        EXPECT_EQ(client.listCalls, probesBefore) << "no fresh probe for a retry";
        EXPECT_EQ(TranslationRetry::userFriendlyTranslationError(result->error, QStringLiteral("fr")),
                  QStringLiteral("Couldn't reach the local model for French (") + QString::fromUtf8(reason)
                      + QStringLiteral("). Check that its server is running, then try again."));
    }
}

TEST(TranslationErrors, ClassifiersAndUserSentences)
{
    using TranslationRetry::userFriendlyTranslationError;
    TranslationError unsupported;
    unsupported.kind = TranslationError::Kind::unsupportedPair;
    unsupported.sourceName = QStringLiteral("English");
    unsupported.targetName = QStringLiteral("Catalan");
    unsupported.package = QStringLiteral("apertium-eng-cat");
    struct Case {
        TranslationError error;
        QString sentence;
    };
    const Case cases[] = {
        {unsupported, QStringLiteral("German translation isn't installed. Install the Debian package apertium-eng-cat, "
                                     "or set up a local model in Settings \u2192 AI.")},
        {TranslationError::underlying(QStringLiteral("The model is Offline")),
         QStringLiteral("German translation isn't installed. Set up a local model in Settings \u2192 AI to translate into it.")},
        {TranslationError::underlying(QStringLiteral("whatever"), 16),
         QStringLiteral("German translation isn't installed. Set up a local model in Settings \u2192 AI to translate into it.")},
        {TranslationError::underlying(QStringLiteral("Request CANCELLED")), QStringLiteral("Translation cancelled.")},
        {TranslationError::underlying(QStringLiteral("x"), 18), QStringLiteral("Translation cancelled.")},
        {TranslationError::underlying(QStringLiteral("x"), 23),
         QStringLiteral("Couldn't reach the local model for German. Check that its server is running.")},
        {TranslationError::underlying(QStringLiteral("Network unreachable")),
         QStringLiteral("Couldn't reach the local model for German. Check that its server is running.")},
        {TranslationError::timedOut(), QStringLiteral("The translator didn't respond. Try again in a few seconds.")},
        {TranslationError::notSetUp(), QStringLiteral("Could not translate to German.")},
        {TranslationError::modelNoAnswer(QStringLiteral("Connection refused")),
         QStringLiteral("Couldn't reach the local model for German (Connection refused). Check that its server is "
                        "running, then try again.")},
        {TranslationError::modelNotReady(),
         QStringLiteral("The local model's server is running but doesn't serve the model yet. Try again once it has "
                        "loaded it, or check the model's name in Settings \u2192 AI.")},
        {TranslationError::underlying(QStringLiteral("Apertium failed")), QStringLiteral("Could not translate to German.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userFriendlyTranslationError(c.error, QStringLiteral("de")), c.sentence)
            << c.error.description().toStdString();
    // Time-out words win over "offline" when a retry is chosen.
    const TranslationError both = TranslationError::underlying(QStringLiteral("timed out while offline"));
    EXPECT_TRUE(TranslationRetry::isSessionTimeoutError(both));
    EXPECT_TRUE(TranslationRetry::isRetryableTranslationError(both));
    EXPECT_EQ(userFriendlyTranslationError(TranslationError::notSetUp(), QStringLiteral("xx")),
              QStringLiteral("Could not translate to XX."));
}

} // namespace
