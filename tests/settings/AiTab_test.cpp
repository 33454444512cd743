// The AI tab: with nothing set up every feature says why it cannot run and
// nothing waits; with a local model on 127.0.0.1 the status line says it
// is on and the transform switch can be used; the translation switch seeds
// the user's language; the language list counts, explains and reorders.
#include "SettingsFixture.h"
#include "StubModelServer.h"
#include "ai/LLMClassifier.h"
#include "ai/TranslationEngines.h"
#include "ai/Translator.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeProcessRunner.h"
#include "platform/http/OpenAiChatClient.h"
#include "settings/AiTab.h"
#include "settings/TranslationLanguages.h"
#include "settings/TranslationLanguagesList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class AiTabTest : public SettingsFixture {
protected:
    AiTabTest()
    {
        EXPECT_TRUE(server.start());
        services.model = &model;
        services.translator = &translator;
        services.translationEngines = &engines;
        services.showToast = [this](const QString& m) { toasts << m; };
    }

    StubModelServer server;
    OpenAiChatClient client;
    LLMClassifier model{&client, [this] {
                            const StoreSettings& s = store->settings();
                            return ModelSettings{s.aiModelBaseUrl, s.aiModelName};
                        },
                        LLMClassifier::Timings{2000, 2000, 2000}};
    FakeProcessRunner runner; // no apertium on this "computer"
    TranslationEngines engines{&runner, &model, [] { return QString(); }};
    FakeLanguageRecognizer recognizer;
    Translator translator{&recognizer, &engines, [] { return QStringLiteral("sv"); }};
    QStringList toasts;
};

TEST_F(AiTabTest, WithNothingSetUpEverythingSaysWhy)
{
    SettingsWindow& w = makeWindow();
    ASSERT_TRUE(w.selectTab(SettingsTab::ai));
    AiTab* tab = w.aiTab();
    ASSERT_NE(tab, nullptr);
    w.show();
    EXPECT_EQ(tab->statusLabel()->text(),
              QStringLiteral("Pattern-matching only. Set up a local model below to add address detection."));
    EXPECT_FALSE(tab->labellingRow()->isEnabled());
    EXPECT_FALSE(tab->translationRow()->isEnabled());
    EXPECT_FALSE(tab->transformRow()->isEnabled());
    EXPECT_EQ(tab->transformHint()->text(), AiTab::aiOffHint());

    tab->masterRow()->toggle()->click();
    EXPECT_TRUE(store->settings().aiFeaturesEnabled);
    EXPECT_TRUE(tab->labellingRow()->isEnabled());
    EXPECT_FALSE(tab->transformRow()->isEnabled());
    EXPECT_EQ(tab->transformHint()->text(), AiTab::modelHint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engines.apertiumListed(); }, 30000));
    EXPECT_FALSE(tab->translationRow()->isEnabled());
    EXPECT_TRUE(tab->translationHint()->text().startsWith(QStringLiteral("Translation needs Apertium")));
}

TEST_F(AiTabTest, ALocalModelIsFoundAndTheTransformSwitchOpens)
{
    SettingsWindow& w = makeWindow();
    w.selectTab(SettingsTab::ai);
    w.show();
    AiTab* tab = w.aiTab();
    tab->masterRow()->toggle()->click();
    tab->addressField()->setText(server.baseUrl());
    tab->modelField()->setText(QStringLiteral("test-model"));
    tab->applyModelFields();
    EXPECT_EQ(store->settings().aiModelBaseUrl, server.baseUrl());
    EXPECT_EQ(defaults.stringValue(QStringLiteral("aiModelBaseUrl")), server.baseUrl());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isAvailable(); }, 30000));
    EXPECT_EQ(tab->statusLabel()->text(), QStringLiteral("The local model is on. Address detection is active."));
    EXPECT_TRUE(tab->transformRow()->isEnabled());
    EXPECT_TRUE(tab->transformHint()->parentWidget()->isHidden());
    // With the model, translation can run: the switch seeds the user's language.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->translationRow()->isEnabled(); }, 30000));
    tab->translationRow()->toggle()->click();
    EXPECT_EQ(store->settings().translateFavoriteLanguages, QStringList{QStringLiteral("sv")});

    // A remote address is refused before anything is sent.
    const int before = int(server.requests.size());
    tab->addressField()->setText(QStringLiteral("http://203.0.113.9:8080"));
    tab->applyModelFields();
    EXPECT_TRUE(tab->statusLabel()->text().startsWith(QStringLiteral("Pattern-matching only. Local model not available")));
    EXPECT_EQ(server.requests.size(), before);
}

TEST_F(AiTabTest, AnApertiumThatHangsSaysWhyTranslationIsUnavailable)
{
    runner.programs.insert(QStringLiteral("apertium"), QStringLiteral("/usr/bin/apertium"));
    // What the runner answers once the listing's deadline has passed.
    runner.handler = [](const FakeProcessRunner::Run&) -> std::optional<ProcessResult> {
        ProcessResult hung;
        hung.started = true;
        hung.crashed = true;
        hung.timedOut = true;
        return hung;
    };
    SettingsWindow& w = makeWindow();
    w.selectTab(SettingsTab::ai);
    w.show();
    AiTab* tab = w.aiTab();
    tab->masterRow()->toggle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engines.apertiumListed(); }, 30000));
    ASSERT_FALSE(runner.runs.empty());
    EXPECT_EQ(runner.runs.front()->arguments, QStringList{QStringLiteral("-l")});
    EXPECT_EQ(runner.runs.front()->timeoutMs, TranslationEngines::listingTimeoutMs);
    EXPECT_FALSE(tab->translationRow()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return tab->translationHint()->text()
                   == QStringLiteral("Translation is unavailable: Apertium did not list its language pairs within 10 "
                                     "seconds.");
        },
        30000))
        << tab->translationHint()->text().toStdString();
}

TEST_F(AiTabTest, TheLanguagePickerFitsTheNarrowestWindow)
{
    SettingsWindow& w = showWindow(SettingsTab::ai);
    w.resize(SettingsWindow::minimumSize);
    AiTab* tab = w.aiTab();
    tab->masterRow()->toggle()->click();
    tab->addressField()->setText(server.baseUrl());
    tab->applyModelFields();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->translationRow()->isEnabled(); }, 30000));
    tab->translationRow()->toggle()->click();
    const auto addButton = [&]() -> PillButton* {
        for (PillButton* button : tab->languagesList()->findChildren<PillButton*>())
            if (button->accessibleName() == QStringLiteral("Add a language") && button->isVisible())
                return button;
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(addButton(), 10000);
    click(addButton());
    ASSERT_TRUE(tab->languagesList()->addPicker());

    auto* page = w.findChild<QScrollArea*>(QStringLiteral("settingsPage-") + rawValue(SettingsTab::ai));
    ASSERT_TRUE(page);
    QWidget* viewport = page->viewport();
    // The list rebuilds as statuses come in: the picker is read afresh.
    const auto picker = [&] { return tab->languagesList()->addPicker(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker() && picker()->isVisible(); }, 10000));
    // Every pending layout pass done, as before the next paint.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // The page has no sideways scroll bar: anything wider is cut off.
    EXPECT_LE(page->widget()->width(), viewport->width()) << "the page is not pushed wider than the window";
    for (QWidget* control : picker()->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
        EXPECT_LE(shown.right(), viewport->rect().right()) << control->metaObject()->className();
    }
    EXPECT_GE(picker()->width(), picker()->fontMetrics().horizontalAdvance(QStringLiteral("Portuguese")))
        << "room for a language name";
}

TEST(TranslationLanguageRules, CounterTipAndReordering)
{
    using namespace TranslationLanguages;
    QHash<QString, Status> st;
    EXPECT_EQ(countLabel({}, st), QStringLiteral("None added"));
    EXPECT_EQ(bottomTip(true, {}, {}, st), QStringLiteral("Add at least one language above to start translating."));
    st.insert(QStringLiteral("es"), Status::supported);
    EXPECT_EQ(countLabel({QStringLiteral("es")}, st), QStringLiteral("0 of 1 installed"));
    st.insert(QStringLiteral("en"), Status::installed);
    EXPECT_EQ(countLabel({QStringLiteral("en"), QStringLiteral("es")}, st), QStringLiteral("1 of 2 installed"));
    EXPECT_EQ(countLabel({QStringLiteral("en")}, st), QStringLiteral("1 ready"));
    EXPECT_EQ(bottomTip(false, QStringLiteral("unavailable"), {QStringLiteral("en")}, st), QStringLiteral("unavailable"));
    EXPECT_EQ(rowLabel(QStringLiteral("fi")), QStringLiteral("FI"));
    EXPECT_EQ(rowLabel(QStringLiteral("pt-BR")), QStringLiteral("Portuguese (Portugu\u00EAs)"));

    const QStringList start{QStringLiteral("en"), QStringLiteral("sv"), QStringLiteral("de")};
    struct Case {
        QString dragged, target;
        bool taken;
        QStringList result;
    };
    const Case cases[] = {
        {"en", "sv", true, {"en", "sv", "de"}},
        {"en", "de", true, {"sv", "en", "de"}},
        {"de", "en", true, {"de", "en", "sv"}},
        {"sv", "sv", false, start},
        {"fr", "en", false, start},
    };
    for (const Case& c : cases) {
        QStringList list = start;
        EXPECT_EQ(handleDrop(list, {c.dragged}, c.target), c.taken) << c.dragged.toStdString();
        EXPECT_EQ(list, c.result) << c.dragged.toStdString();
    }
    QStringList list = start;
    EXPECT_FALSE(add(list, QStringLiteral("sv")));
    EXPECT_FALSE(add(list, QString()));
    EXPECT_TRUE(add(list, QStringLiteral("fr")));
    EXPECT_EQ(list.last(), QStringLiteral("fr"));
    EXPECT_EQ(unaddedCatalog(list).size(), 11);
}

} // namespace
