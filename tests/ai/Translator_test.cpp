// Language detection: only texts of six or more characters, only a
// recogniser at least 70% sure, and the recogniser's odd codes mapped; an
// undetectable text is taken to be in the user's own language, or English
// when the user translates into their own language.
#include "ai/Translator.h"
#include "platform/fake/FakeLanguageRecognizer.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Members are built in the order they are declared, so the recogniser and `system` must stay above
// the translator, which is handed a pointer to the one and a lambda reading the other.
struct Detection : ::testing::Test {
    FakeLanguageRecognizer recognizer;
    QString system = QStringLiteral("de");
    // The lambda reads `system` when it is called, so a test can change the user's language after
    // the translator is built.
    Translator translator{&recognizer, nullptr, [this] { return system; }};
};

TEST_F(Detection, ThresholdsOfLengthAndCertainty)
{
    recognizer.otherwise = LanguageHypothesis{QStringLiteral("en"), 0.95};
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("Hello")), std::nullopt) << "five characters";
    // Twelve characters as given, but five once the white space around them is gone: the trimmed
    // length is what counts.
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("  \n Hello \n ")), std::nullopt) << "five after trimming";
    // The recogniser was ready to answer "en" at 0.95, so the count shows that short texts are
    // turned away before it is asked.
    EXPECT_EQ(recognizer.calls, 0);
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("Hello!")), QStringLiteral("en"));
    EXPECT_EQ(recognizer.lastText, QStringLiteral("Hello!"));

    // The limit itself passes: 0.7 is accepted and 0.69 is not.
    recognizer.otherwise = LanguageHypothesis{QStringLiteral("en"), 0.7};
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("exactly seventy")), QStringLiteral("en"));
    recognizer.otherwise = LanguageHypothesis{QStringLiteral("en"), 0.69};
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("just below it")), std::nullopt);
    recognizer.otherwise.reset();
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("nothing recognised")), std::nullopt);
}

TEST_F(Detection, RecognizerCodesAreMapped)
{
    // At 0.9 each entry is well over the certainty limit, so the results depend on the mapping
    // alone: "iw", the older code for Hebrew, becomes "he", plain "zh" gains a script, and "fr"
    // passes unchanged.
    recognizer.table.insert(QStringLiteral("shalom olam"), {QStringLiteral("iw"), 0.9});
    recognizer.table.insert(QStringLiteral("ni hao shijie"), {QStringLiteral("zh"), 0.9});
    recognizer.table.insert(QStringLiteral("bonjour monde"), {QStringLiteral("fr"), 0.9});
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("shalom olam")), QStringLiteral("he"));
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("ni hao shijie")), QStringLiteral("zh-Hans"));
    EXPECT_EQ(translator.detectLanguage(QStringLiteral("bonjour monde")), QStringLiteral("fr"));
}

TEST_F(Detection, FallbackIsTheUsersLanguageOrEnglishIntoIt)
{
    // German user, nothing detectable.
    EXPECT_EQ(translator.detectLanguageWithFallback(QStringLiteral("ok"), QStringLiteral("fr")), QStringLiteral("de"));
    EXPECT_EQ(translator.detectLanguageWithFallback(QStringLiteral("ok"), QStringLiteral("de")), QStringLiteral("en"));
    // The region is ignored in the comparison: "de-AT" counts as the user's "de", so the source
    // falls back to English.
    EXPECT_EQ(translator.detectLanguageWithFallback(QStringLiteral("ok"), QStringLiteral("de-AT")), QStringLiteral("en"));
    system.clear(); // a locale without a language counts as English
    EXPECT_EQ(translator.detectLanguageWithFallback(QStringLiteral("ok"), QStringLiteral("fr")), QStringLiteral("en"));
    // `system` is still empty here, yet the answer is "es": a successful detection wins over the
    // fallback.
    recognizer.otherwise = LanguageHypothesis{QStringLiteral("es"), 0.99};
    EXPECT_EQ(translator.detectLanguageWithFallback(QStringLiteral("hola amigos"), QStringLiteral("fr")), QStringLiteral("es"));
}

TEST_F(Detection, LanguageStatusAsksFromTheUsersLanguageThenEnglish)
{
    // The target is left out of its own sources, so of "de" and "en" just "en" remains.
    EXPECT_EQ(translator.statusSources(QStringLiteral("de")), QStringList{QStringLiteral("en")});
    EXPECT_EQ(translator.statusSources(QStringLiteral("fr")), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
    EXPECT_EQ(translator.statusSources(QStringLiteral("en")), QStringList{QStringLiteral("de")});
    system = QStringLiteral("en");
    // The user's language and English are now the same, and it is listed once.
    EXPECT_EQ(translator.statusSources(QStringLiteral("fr")), QStringList{QStringLiteral("en")});
    // "en-GB" matches "en" despite its region, which leaves no source at all.
    EXPECT_TRUE(translator.statusSources(QStringLiteral("en-GB")).isEmpty());
}

} // namespace
