// One real run of the installed Apertium pair, to be sure the program is
// called as it expects: English in, Spanish out, paragraphs kept.
#include "TestEnvironment.h"
#include "ai/TranslationAnchor.h"
#include "ai/TranslationEngines.h"
#include "platform/process/QtProcessRunner.h"

#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

// Answers come through callbacks, so each step is followed by a wait that runs the event loop. A
// missing program or language pair skips the test instead of failing it.
TEST(ApertiumSmoke, TranslatesEnglishIntoSpanish)
{
    if (QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty())
        GTEST_SKIP() << "apertium is not installed";
    QtProcessRunner runner;
    // The engines get no model, so a translation can come only from Apertium.
    TranslationEngines engines(&runner, nullptr, [] { return QString(); });
    bool listed = false;
    engines.refresh([&] { listed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 20000));
    // The modes are known only once refresh() has called back, so this check has to follow the
    // wait.
    if (!engines.installedModes().contains(QStringLiteral("eng-spa")))
        GTEST_SKIP() << "the apertium-eng-spa pair is not installed";
    TranslationAnchor anchor(&engines, TranslationAnchor::Timings{});
    std::optional<TranslationOutcome> result;
    anchor.translate(QStringLiteral("The house is red.\n\nGood morning, my friend."), QStringLiteral("en"),
                     QStringLiteral("es"), nullptr, [&](const TranslationOutcome& o) { result = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    ASSERT_TRUE(result->ok) << result->error.description().toStdString();
    const QStringList paragraphs = result->text.split(QStringLiteral("\n\n"));
    // Must stop the test on a mismatch, since paragraphs[0] is read next.
    ASSERT_EQ(paragraphs.size(), 2) << result->text.toStdString();
    // Only the two words that matter are looked for, which leaves room for other wording around
    // them.
    EXPECT_TRUE(paragraphs[0].contains(QStringLiteral("casa"))) << result->text.toStdString();
    EXPECT_TRUE(paragraphs[0].contains(QStringLiteral("roja"))) << result->text.toStdString();

    // Apertium takes an address's words for prose ("app" became
    // "Aplicación"); they never reach it.
    result.reset();
    anchor.translate(QStringLiteral("Visit https://quorvane.app for more, or see /usr/share/doc."), QStringLiteral("en"),
                     QStringLiteral("es"), nullptr, [&](const TranslationOutcome& o) { result = o; });
    // Waits for the second answer only because `result` was emptied first; the old value would end
    // the wait at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    ASSERT_TRUE(result->ok) << result->error.description().toStdString();
    // The spaces on both sides are part of the check, as is the full stop after the path below:
    // what surrounds an address has to come through too.
    EXPECT_TRUE(result->text.contains(QStringLiteral(" https://quorvane.app "))) << result->text.toStdString();
    EXPECT_TRUE(result->text.contains(QStringLiteral(" /usr/share/doc."))) << result->text.toStdString();
}
