// The verdicts a copied or edited text carries into the history: code and
// its language, Markdown, and the backticked preview of inline code.
#include "StoreFixture.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// All copies of a test go through one store, so they pile up in one history and top() is the
// newest. m_store is built from its initializer, after the StoreFixture part that makeStore()
// needs and before the test body runs, so a test of what a store does at its start makes a store
// of its own.
class CaptureDetectionTest : public StoreFixture {
protected:
    // Carries one copy through to its item: the application is put in front first, because the
    // verdict can depend on it, then the clipboard changes, and awaitCapture() holds the test
    // until the capture is done, so top() may be read at once.
    void copy(const QString& appName, const QString& text, const QStringList& types,
              const std::optional<QByteArray>& html = std::nullopt)
    {
        front.setFrontmost(FrontApp{7, appName, appName.toLower(), appName.toLower(), 4242});
        PasteboardContents c;
        c.types = types;
        c.text = text;
        c.html = html;
        pasteboard.simulateCopy(c);
        m_store->checkClipboard();
        awaitCapture(*m_store);
    }
    // Needs a history that is not empty. The reference points into the store's list, so the tests
    // call this afresh after a copy or an edit instead of keeping it.
    const ClipboardItem& top() const { return m_store->items().first(); }

    std::unique_ptr<ClipboardManager> m_store = makeStore();
};

const QStringList kText = {QStringLiteral("text/plain")};
const QStringList kHtml = {QStringLiteral("text/plain"), QStringLiteral("text/html")};

} // namespace

TEST_F(CaptureDetectionTest, CodeGetsItsLanguageAndIsNeverMarkdown)
{
    // The fence names no language, so rust has to come from the code between the backticks.
    copy(QStringLiteral("Firefox"), QStringLiteral("```\nfn main() {}\n```"), kText);
    EXPECT_TRUE(top().isCode);
    EXPECT_EQ(top().detectedLanguage(), QStringLiteral("rust"));
    EXPECT_FALSE(top().isMarkdown);

    // Nothing in this text looks like code; the terminal it came from decides, and gives the
    // language too.
    copy(QStringLiteral("Konsole"), QStringLiteral("total 0"), kText);
    EXPECT_TRUE(top().isCode);
    EXPECT_EQ(top().detectedLanguage(), QStringLiteral("bash"));

    // Here the offered type text/x-python makes it code. The type is not turned into a language,
    // and the word itself suggests none.
    copy(QStringLiteral("Firefox"), QStringLiteral("thanks"), {QStringLiteral("text/plain"), QStringLiteral("text/x-python")});
    EXPECT_TRUE(top().isCode);
    EXPECT_FALSE(top().detectedLanguage());

    copy(QStringLiteral("Firefox"), QStringLiteral("Notes\n- buy **milk**"), kText);
    EXPECT_FALSE(top().isCode);
    EXPECT_FALSE(top().detectedLanguage());
    EXPECT_TRUE(top().isMarkdown);

    copy(QStringLiteral("Firefox"), QStringLiteral("Just a sentence."), kText);
    EXPECT_FALSE(top().isCode);
    EXPECT_FALSE(top().isMarkdown);
}

TEST_F(CaptureDetectionTest, InlineCodeInTheHtmlGivesTheRichPreview)
{
    copy(QStringLiteral("Firefox"), QStringLiteral("Run make install as root."), kHtml,
         QByteArray("<p>Run <code>make install</code> as root.</p>"));
    EXPECT_EQ(top().richPreview(), QStringLiteral("Run `make install` as root."));
    EXPECT_EQ(top().inlineCodeSegments(), QStringList{QStringLiteral("make install")});
    EXPECT_EQ(top().htmlData(), QByteArray("<p>Run <code>make install</code> as root.</p>"));

    // HTML without inline code, or that is no UTF-8, is only kept.
    copy(QStringLiteral("Firefox"), QStringLiteral("Plain words."), kHtml, QByteArray("<p>Plain words.</p>"));
    EXPECT_FALSE(top().richPreview());
    EXPECT_FALSE(top().inlineCodeSegments());
    // The byte e9 would have to open a sequence of three in UTF-8, but the closing tag follows, so
    // the HTML cannot be decoded and its code element gives no segment.
    copy(QStringLiteral("Firefox"), QStringLiteral("Caf\u00e9 words."), kHtml, QByteArray("<code>Caf\xe9</code> words."));
    EXPECT_FALSE(top().inlineCodeSegments());
    EXPECT_TRUE(top().htmlData());
}

TEST_F(CaptureDetectionTest, AnEditIsJudgedAgainWithTheItemsApplication)
{
    copy(QStringLiteral("Firefox"), QStringLiteral("Just a sentence."), kText);
    const QUuid id = top().id;

    m_store->updateItemContent(id, QStringLiteral("SELECT name FROM users"));
    EXPECT_TRUE(m_store->item(id)->isCode);
    EXPECT_EQ(m_store->item(id)->detectedLanguage(), QStringLiteral("sql"));

    // The language must go along with the code verdict, or sql would stay on a Markdown text.
    m_store->updateItemContent(id, QStringLiteral("## Done\n- [x] `tests`"));
    EXPECT_FALSE(m_store->item(id)->isCode);
    EXPECT_FALSE(m_store->item(id)->detectedLanguage());
    EXPECT_TRUE(m_store->item(id)->isMarkdown);

    // A terminal's text stays shell code whatever it becomes.
    copy(QStringLiteral("Konsole"), QStringLiteral("total 0"), kText);
    m_store->updateItemContent(top().id, QStringLiteral("# Heading\n**bold**"));
    EXPECT_TRUE(top().isCode);
    EXPECT_EQ(top().detectedLanguage(), QStringLiteral("bash"));
    EXPECT_FALSE(top().isMarkdown);
}

TEST_F(CaptureDetectionTest, CategoriesComeOnlyWhileBothSwitchesAreOn)
{
    copy(QStringLiteral("Firefox"), QStringLiteral("https://example.org"), kText);
    EXPECT_FALSE(top().category) << "categories are off by default";

    StoreSettings settings = m_store->settings();
    settings.aiFeaturesEnabled = true;
    settings.autoCategorizeEnabled = true;
    m_store->setSettings(settings);
    copy(QStringLiteral("Firefox"), QStringLiteral("https://example.org/other"), kText);
    EXPECT_EQ(top().category, ItemCategory::url);

    // An edit is judged again: the old category described the old text.
    m_store->updateItemContent(top().id, QStringLiteral("someone@example.org"));
    EXPECT_EQ(top().category, ItemCategory::email);

    // One switch off is enough. The edit then drops email without putting anything in its place.
    settings.aiFeaturesEnabled = false;
    m_store->setSettings(settings);
    m_store->updateItemContent(top().id, QStringLiteral("+49 30 1234 5678"));
    EXPECT_FALSE(top().category);
}

TEST_F(CaptureDetectionTest, AStartWithCategoriesOnGivesOlderItemsTheirs)
{
    ClipboardItem link = ClipboardItem::makeText(QStringLiteral("https://example.org"));
    ClipboardItem labelledAlready = ClipboardItem::makeText(QStringLiteral("someone@example.org"));
    // Not what the text would be judged as: were the item judged anew, address would turn into
    // email.
    labelledAlready.category = ItemCategory::address;
    {
        auto first = makeStore();
        first->setItems({link, labelledAlready, ClipboardItem::makeText(QStringLiteral("just words"))});
        first->saveClipboardHistory();
    }
    // Set only after the first store has written its history, so the link reaches the second store
    // without a category.
    defaults.set(QStringLiteral("aiFeaturesEnabled"), true);
    defaults.set(QStringLiteral("autoCategorizeEnabled"), true);
    auto store = makeStore();
    nextTurn();
    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(store->items().at(0).category, ItemCategory::url);
    EXPECT_EQ(store->items().at(1).category, ItemCategory::address) << "a category it had is kept";
    EXPECT_FALSE(store->items().at(2).category);
    // Of three items only the link counts: one had its category before, and the plain words get
    // none.
    EXPECT_TRUE(log().contains(QStringLiteral("AUTO_CATEGORIZE_BULK | classified=1")));
}
