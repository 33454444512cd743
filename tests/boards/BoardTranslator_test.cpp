// A whole board translated into a new board: texts translated one by one,
// pictures and files carried over with their files, the progress published
// for the board's row, failures counted, and the switches read again at
// the end. A board whose every text failed is not made, and the user is
// told why.
#include "../boards/BoardFixture.h"
#include "boards/BoardTranslator.h"
#include "ai/ItemAiRequests.h"
#include "ai/TranslationAnchor.h"
#include "ai/TranslationEngines.h"
#include "ai/Translator.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeProcessRunner.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Runs BoardTranslator, with its requests, translator and anchor, over a fake process runner and a
// fake language recognizer, so that just the engine's answers and the detected language are
// scripted. A test fills a board and calls translate(), which waits for the callback's outcome; it
// then compares that outcome with the library, the asset folders and the log. The runner reads
// failOn at each run, so a test chooses the failing text by setting it before it translates. The
// test that switches translation off calls translateBoard directly, because it has to act between
// the start and the answer.
class BoardTranslation : public BoardFixture {
protected:
    BoardTranslation()
    {
        runner.programs.insert(QStringLiteral("apertium"), QStringLiteral("/usr/bin/apertium"));
        runner.handler = [this](const FakeProcessRunner::Run& run) -> std::optional<ProcessResult> {
            // The engine is asked for its language pairs before it is used. With eng-spa as the
            // one pair, Spanish is served and Swedish is not, which the tests with "sv" build on.
            if (run.arguments == QStringList{QStringLiteral("-l")})
                return FakeProcessRunner::output("eng-spa\n");
            // The whole input has to equal failOn: "broken" fails an item with just that text and
            // leaves "fine" alone. The default "never" equals no text used here.
            if (run.input == failOn) {
                ProcessResult r = FakeProcessRunner::output({});
                r.exitCode = 2;
                return r;
            }
            // The prefix marks each run of the engine. A text sent in two pieces would carry "ES "
            // twice, so the expected strings also show how many runs there were.
            return FakeProcessRunner::output("ES " + run.input);
        };
        // Every text counts as English whatever its words are, so the pair asked for depends on
        // the target alone.
        recognizer.otherwise = LanguageHypothesis{QStringLiteral("en"), 0.9};
        StoreSettings s = store->settings();
        // Both switches are on before any work starts. Turning translateEnabled off again during a
        // run is enough to end it without a board.
        s.aiFeaturesEnabled = s.translateEnabled = true;
        store->setSettings(s);
        ItemAiRequests::Services services;
        services.store = store.get();
        services.translator = &translator;
        services.anchor = &anchor;
        // A retry after a timeout waits one millisecond, so that it doesn't hold up the tests.
        services.retry.timeoutRetryPauseMs = 1;
        requests = std::make_unique<ItemAiRequests>(services);
        boards = std::make_unique<BoardTranslator>(library.get(), store.get(), &translator, requests.get());
    }

    BoardTranslator::Outcome translate(const QUuid& id, const QString& target = QStringLiteral("es"))
    {
        bool done = false;
        BoardTranslator::Outcome result;
        boards->translateBoard(id, target, [&](const BoardTranslator::Outcome& r) {
            result = r;
            done = true;
        });
        // The wait keeps the event loop running, which the work needs to go on, and ends as soon
        // as the callback has set done. After 30 seconds without an answer the test fails here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
        return result;
    }

    // The asset folders of the library, one per board that has files.
    QStringList assetFolders() const
    {
        return QDir(libraryDir() + QStringLiteral("/assets")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // The order of these members matters. The engines take the runner's address, the translator
    // those of the recognizer and the engines, and the anchor that of the engines. Destruction
    // runs backwards, so boards and requests go before the objects they were given.
    FakeProcessRunner runner;
    QByteArray failOn = "never";
    TranslationEngines engines{&runner, nullptr, [] { return QString(); }};
    FakeLanguageRecognizer recognizer;
    Translator translator{&recognizer, &engines, [] { return QStringLiteral("en"); }};
    TranslationAnchor anchor{&engines, TranslationAnchor::Timings{1, 2000, 2000, 2000, 60000}};
    std::unique_ptr<ItemAiRequests> requests;
    std::unique_ptr<BoardTranslator> boards;
};

TEST_F(BoardTranslation, ANewBoardWithTranslatedTextsAndTheSameFiles)
{
    Board source = addBoard(QStringLiteral("Notes"));
    // The picture's file belongs to a board id, so the board is added first and gets its items by
    // the update below.
    const BoardItem picture = assetItem(source.id, BoardItemType::image, QStringLiteral("png"), pngBytes());
    BoardItem labelled = textItem(QStringLiteral("Good morning"), QStringLiteral("Greeting"));
    // The copy is expected to drop this label while it keeps the ordinary one, "Greeting",
    // untranslated.
    labelled.customLabel = QStringLiteral("mine");
    library->update(source.id, source.name, {labelled, picture, textItem(QString(), QStringLiteral("empty")),
                                            textItem(QStringLiteral("See you"))});
    QList<BoardTranslator::Progress> progress;
    QObject::connect(boards.get(), &BoardTranslator::progressChanged, [&] {
        // The signal can also come when no board is being translated any more. Without this check
        // the empty optional would be dereferenced.
        if (boards->translatingBoard())
            progress.append(*boards->translatingBoard());
    });
    const auto result = translate(source.id);
    ASSERT_TRUE(result.board.has_value());
    EXPECT_EQ(result.failedCount, 0);
    EXPECT_FALSE(result.whyNone);
    // The new board goes to the front of the library, ahead of its source; the id check below
    // confirms that this is the one reported.
    const Board copy = library->boards().first();
    EXPECT_EQ(copy.id, result.board->id);
    EXPECT_EQ(copy.name, QStringLiteral("Notes (Spanish)"));
    ASSERT_EQ(copy.items.size(), 4);
    EXPECT_EQ(copy.items[0].content, QStringLiteral("ES Good morning"));
    EXPECT_EQ(copy.items[0].label, QStringLiteral("Greeting"));
    EXPECT_FALSE(copy.items[0].customLabel);
    EXPECT_EQ(copy.items[1].assetFilename, picture.assetFilename);
    // The file name is unchanged, but the file is looked for under the copy's own id: the copy has
    // a file of its own and doesn't share the source's.
    EXPECT_TRUE(QFileInfo::exists(assetPath(copy.id, *picture.assetFilename)));
    EXPECT_EQ(copy.items[2].content, QString());
    EXPECT_EQ(copy.items[3].content, QStringLiteral("ES See you"));
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(copy.items[i].id, library->board(source.id)->items[i].id);
    // Four reports are the least for three steps: 0, 1, 2 and 3 of 3. The total matches the three
    // text items, the empty one among them, and not the four items of the board.
    ASSERT_GE(progress.size(), 4);
    EXPECT_EQ(progress.first().current, 0);
    EXPECT_EQ(progress.last().current, 3);
    EXPECT_EQ(progress.last().total, 3);
    EXPECT_FALSE(boards->translatingBoard());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("BOARD_TRANSLATE_DONE | failed=0 items=4")));

    // The same board again: the name is numbered.
    EXPECT_EQ(translate(source.id).board->name, QStringLiteral("Notes (Spanish) (2)"));
}

TEST_F(BoardTranslation, LinksAndCodeInATextKeepTheirWords)
{
    const Board source = addBoard(QStringLiteral("Links"), {textItem(QStringLiteral("see https://example.org")),
                                                              textItem(QStringLiteral("type `ls -la` here"))});
    ASSERT_TRUE(translate(source.id).board.has_value());
    const Board copy = library->boards().first();
    ASSERT_EQ(copy.items.size(), 2);
    // The engine echoes its input after the prefix, so a damaged address would show here.
    EXPECT_EQ(copy.items[0].content, QStringLiteral("ES see https://example.org"));
    // The words around the code go to the engine in one run.
    EXPECT_EQ(copy.items[1].content, QStringLiteral("ES type `ls -la` here"));
}

TEST_F(BoardTranslation, AFailedTextKeepsItsWordsAndIsCounted)
{
    // One text that succeeds is enough for a board to be made; the other then shows up in
    // failedCount alone.
    failOn = "broken";
    const Board source = addBoard(QStringLiteral("Mixed"), {textItem(QStringLiteral("fine")), textItem(QStringLiteral("broken"))});
    const auto result = translate(source.id);
    ASSERT_TRUE(result.board.has_value());
    EXPECT_EQ(result.failedCount, 1);
    EXPECT_EQ(library->boards().first().items[1].content, QStringLiteral("broken"));
}

// A copy with nothing translated would only repeat the original under a
// name that says otherwise.
TEST_F(BoardTranslation, EveryTextFailingMakesNoBoardAndSaysWhy)
{
    struct Case {
        const char* name;
        QString target;
        QByteArray failOn;
        QString why;
    };
    const QList<Case> cases = {
        {"no engine serves the pair", QStringLiteral("sv"), "never",
         QStringLiteral("Swedish translation isn't installed. Set up a local model in Settings \u2192 AI to "
                        "translate into it.")},
        // A failure of no known kind is told in the engine's own words.
        {"the engine fails on every text", QStringLiteral("es"), "Hello", QStringLiteral("Apertium failed")},
    };
    // The index is needed for the log check at the end of each round, since the log keeps growing
    // over the cases.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        failOn = c.failOn;
        Board source = addBoard(QStringLiteral("Notes"));
        const BoardItem picture = assetItem(source.id, BoardItemType::image, QStringLiteral("png"), pngBytes());
        library->update(source.id, source.name, {textItem(QStringLiteral("Hello")), picture, textItem(QString()),
                                                textItem(QStringLiteral("Hello"))});
        // Taken after the update, so that the comparison below covers the source's items as well
        // as the number of boards.
        const QList<Board> before = library->boards();
        const QStringList foldersBefore = assetFolders();

        const auto result = translate(source.id, c.target);
        EXPECT_FALSE(result.board);
        // The two "Hello" texts fail. The picture and the empty text have nothing to translate and
        // don't count as failures.
        EXPECT_EQ(result.failedCount, 2);
        EXPECT_EQ(result.whyNone, c.why);
        EXPECT_EQ(library->boards(), before);
        EXPECT_EQ(assetFolders(), foldersBefore) << "the files copied for the board go with it";
        EXPECT_FALSE(boards->translatingBoard());
        EXPECT_EQ(loggedText().count(QStringLiteral("BOARD_TRANSLATE_ABORTED | failed=2 reason=all_items_failed")), i + 1);
        EXPECT_FALSE(loggedText().contains(QStringLiteral("BOARD_TRANSLATE_DONE")));
        library->deleteBoard(source.id);
    }
}

TEST_F(BoardTranslation, ABoardWithNoTextToTranslateIsStillCopied)
{
    Board source = addBoard(QStringLiteral("Pictures"));
    const BoardItem picture = assetItem(source.id, BoardItemType::image, QStringLiteral("png"), pngBytes());
    library->update(source.id, source.name, {picture, textItem(QString())});
    // No engine serves Swedish here, yet the copy is made: with no text to send nothing can fail,
    // and a board is refused when texts failed, not when none were translated.
    const auto result = translate(source.id, QStringLiteral("sv"));
    ASSERT_TRUE(result.board.has_value());
    EXPECT_EQ(result.failedCount, 0);
    EXPECT_EQ(result.board->name, QStringLiteral("Pictures (Swedish)"));
    EXPECT_EQ(result.board->items.size(), 2);
}

TEST(BoardTranslationNotice, SaysWhatWasMadeOrWhyNothingWas)
{
    Board copy;
    copy.name = QStringLiteral("Notes (Swedish)");
    struct Case {
        BoardTranslator::Outcome outcome;
        QString notice;
    };
    // An outcome with a board quotes the new board's name, and one without quotes the source's.
    // The count is told just when a board was made: the 4 in the last row leaves no trace. One
    // item takes the singular, and a missing reason falls back to pointing at the settings.
    const QList<Case> cases = {
        {{copy, 0, std::nullopt}, QStringLiteral("Translated as \u201CNotes (Swedish)\u201D")},
        {{copy, 1, std::nullopt}, QStringLiteral("Translated as \u201CNotes (Swedish)\u201D \u2014 1 item kept original text")},
        {{copy, 7, std::nullopt}, QStringLiteral("Translated as \u201CNotes (Swedish)\u201D \u2014 7 items kept original text")},
        {{std::nullopt, 0, std::nullopt}, QStringLiteral("Could not translate Notes \u2014 check Settings \u2192 AI")},
        {{std::nullopt, 4, QStringLiteral("Swedish translation isn't installed.")},
         QStringLiteral("Could not translate Notes \u2014 Swedish translation isn't installed.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardTranslator::notice(QStringLiteral("Notes"), c.outcome), c.notice);
}

TEST_F(BoardTranslation, SwitchedOffMeanwhileNoBoardIsMade)
{
    const Board source = addBoard(QStringLiteral("Notes"), {textItem(QStringLiteral("Hello"))});
    const int before = int(library->boards().size());
    const QStringList foldersBefore = assetFolders();
    bool done = false;
    BoardTranslator::Outcome result;
    boards->translateBoard(source.id, QStringLiteral("es"), [&](const BoardTranslator::Outcome& r) {
        result = r;
        done = true;
    });
    // translate() would wait for the end, so the call is made directly. The switch goes off before
    // the event loop turns again: the work was asked for while it was on and has to notice the
    // change by itself.
    StoreSettings s = store->settings();
    s.translateEnabled = false;
    store->setSettings(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    EXPECT_FALSE(result.board);
    EXPECT_FALSE(result.whyNone) << "the notice sends the user to the settings";
    EXPECT_EQ(library->boards().size(), before);
    EXPECT_EQ(assetFolders(), foldersBefore);
    EXPECT_FALSE(boards->translatingBoard());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("BOARD_TRANSLATE_ABORTED")));
}

} // namespace
