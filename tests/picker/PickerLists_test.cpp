// What the picker lists for a search, and the rows the keyboard reaches.
#include "picker/PickerLists.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

ClipboardItem text(const QString& preview)
{
    ClipboardItem item;
    item.content = preview;
    item.preview = preview;
    return item;
}

ClipboardItem image()
{
    ClipboardItem item;
    item.isImage = true;
    item.preview = QStringLiteral("Image \u2014 10 \u00D7 10");
    return item;
}

ClipboardItem file(std::optional<QString> name)
{
    ClipboardItem item;
    item.isFile = true;
    item.setFileName(name);
    item.preview = name.value_or(QString());
    return item;
}

QuickPin pin(const QString& content) { return QuickPin::make(content, QDateTime::currentDateTimeUtc()); }

PinnedSnippet snippet(const QString& title, const QString& content)
{
    PinnedSnippet s;
    s.id = QUuid::createUuid();
    s.title = title;
    s.content = content;
    s.createdAt = QDateTime::currentDateTimeUtc();
    return s;
}

QList<QUuid> ids(const NavigableRows& rows)
{
    QList<QUuid> out;
    for (const NavigableRow& r : rows)
        out.append(r.rowId());
    return out;
}

QList<NavigableRow::Kind> kinds(const NavigableRows& rows)
{
    QList<NavigableRow::Kind> out;
    for (const NavigableRow& r : rows)
        out.append(r.kind());
    return out;
}

template <typename List>
QList<QUuid> idsOf(const List& list)
{
    QList<QUuid> out;
    for (const auto& v : list)
        out.append(v.id);
    return out;
}

// One history of every kind, searched with a table of queries.
struct QueryCase {
    const char* query;
    QList<int> expectedItems; // indexes into the fixture's items
};

class ItemSearch : public ::testing::TestWithParam<QueryCase> {
protected:
    QList<ClipboardItem> items()
    {
        ClipboardItem labelled = text(QStringLiteral("quarterly numbers"));
        labelled.setCustomLabel(QStringLiteral("Work"));
        ClipboardItem fromWindow = text(QStringLiteral("xyz"));
        fromWindow.sourceWindowTitle = QStringLiteral("Mail \u2014 Inbox");
        fromWindow.setSourceContextAfter(QStringLiteral("Regards"));
        ClipboardItem longText = text(QStringLiteral("short preview"));
        longText.content = QStringLiteral("short preview ... and a needle far beyond it");
        return {
            text(QStringLiteral("Hello World")), // 0
            image(),                             // 1
            file(QStringLiteral("report.pdf")),  // 2
            file(std::nullopt),                  // 3
            labelled,                            // 4
            fromWindow,                          // 5
            longText,                            // 6
            text(QStringLiteral("two  spaces")), // 7
        };
    }
};

TEST_P(ItemSearch, FindsByKindTextAndContext)
{
    const QList<ClipboardItem> all = items();
    const PickerLists lists = PickerLists::make({}, all, {}, PickerSearch(QString::fromUtf8(GetParam().query)));
    QList<QUuid> expected;
    for (int i : GetParam().expectedItems)
        expected.append(all.at(i).id);
    EXPECT_EQ(idsOf(lists.filteredItems), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, ItemSearch,
    ::testing::Values(QueryCase{"", {0, 1, 2, 3, 4, 5, 6, 7}},
                      // Any part of "image" finds every image; longer words do not.
                      QueryCase{"Im", {1}}, QueryCase{"mag", {1}}, QueryCase{"images", {}},
                      // "i" is in both "image" and "file".
                      QueryCase{"i", {1, 2, 3, 5, 6}},
                      // A file without a name is still a file.
                      QueryCase{"fil", {2, 3}}, QueryCase{"REPORT", {2}},
                      QueryCase{"hello", {0}}, QueryCase{"work", {4}},
                      QueryCase{"inbox", {5}}, QueryCase{"regards", {5}},
                      // Only the preview of a text is searched.
                      QueryCase{"needle", {}},
                      // The query is used as typed: blanks count.
                      QueryCase{"  ", {7}}, QueryCase{" ", {0, 4, 5, 6, 7}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return "Case" + std::to_string(info.index); });

// Items made by the store carry their searchable fields folded in advance;
// the search must still read what a field holds now, and fold by the
// search's own language.
TEST(ItemSearch, ReadsFieldsSetAfterTheItemWasMadeAndFoldsByTheSearchLanguage)
{
    ClipboardItem relabelled = ClipboardItem::makeText(QStringLiteral("Quarterly numbers"));
    relabelled.setCustomLabel(QStringLiteral("Taxes"));
    ClipboardItem edited = ClipboardItem::makeText(QStringLiteral("first draft"));
    edited.preview = QStringLiteral("Final Version");
    ClipboardItem titled = ClipboardItem::makeText(QStringLiteral("xyz"));
    titled.sourceWindowTitle = QStringLiteral("IRMAK Haritası");
    ClipboardItem renamedFile = ClipboardItem::makeFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/Old.txt")));
    renamedFile.setFileName(QStringLiteral("New.TXT"));
    const QList<ClipboardItem> all{relabelled, edited, titled, renamedFile};

    const auto found = [&](const char* query, const QLocale& locale = QLocale(QLocale::English)) {
        return idsOf(PickerLists::make({}, all, {}, PickerSearch(QString::fromUtf8(query), locale)).filteredItems);
    };
    EXPECT_EQ(found("QUARTERLY"), QList<QUuid>{relabelled.id});
    EXPECT_EQ(found("taxes"), QList<QUuid>{relabelled.id});
    EXPECT_EQ(found("final v"), QList<QUuid>{edited.id});
    EXPECT_TRUE(found("draft").isEmpty()) << "the preview as it was when the item was made";
    EXPECT_EQ(found("new.txt"), QList<QUuid>{renamedFile.id});
    EXPECT_TRUE(found("old").isEmpty());
    // Turkish pairs I with dotless ı, whatever language the items were
    // folded in.
    EXPECT_EQ(found("ırmak", QLocale(QLocale::Turkish, QLocale::Turkey)), QList<QUuid>{titled.id});
    EXPECT_TRUE(found("ırmak").isEmpty());
    EXPECT_EQ(found("QUARTERLY", QLocale(QLocale::Turkish, QLocale::Turkey)), QList<QUuid>{relabelled.id});
}

// However an item is searched (plain ASCII as it is, a form folded in
// advance, or folded on the spot for another language), the answer is that
// of a case-insensitive contains of the texts lowered by the language.
TEST(ItemSearch, EveryWayOfSearchingAnItemAgreesWithCaseInsensitiveContains)
{
    const QStringList texts = {QStringLiteral("Hello World 42"), QStringLiteral("IRMAK kenarı"),
                               QStringLiteral("İSTANBUL"),      QStringLiteral("Straße"),
                               QStringLiteral("été ÉTÉ"),       QStringLiteral("a@b [x] {y}"),
                               QStringLiteral("Kelvin \u212A"), QStringLiteral("XI\u0300 ΟΔΟΣ Ix")};
    const QStringList queries = {QStringLiteral("WORLD"), QStringLiteral("o w"), QStringLiteral("i"),
                                 QStringLiteral("I"),     QStringLiteral("ı"),   QStringLiteral("İs"),
                                 QStringLiteral("SS"),    QStringLiteral("ß"),   QStringLiteral("Été"),
                                 QStringLiteral("@B"),    QStringLiteral("`"),   QStringLiteral("[X]"),
                                 QStringLiteral("{Y"),    QStringLiteral("k"),   QStringLiteral("42"),
                                 QStringLiteral("xi"),    QStringLiteral("ix"),  QStringLiteral("ος ix")};
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Turkish, QLocale::Turkey),
                                  QLocale(QLocale::Lithuanian), QLocale(QLocale::Greek)}) {
        for (const QString& text : texts) {
            ClipboardItem item = ClipboardItem::makeText(text);
            ClipboardItem folded = item;
            folded.searchForm = ItemSearchForm::make(folded, SearchFolding(locale));
            for (const QString& query : queries) {
                const bool expected = locale.toLower(text).contains(locale.toLower(query), Qt::CaseInsensitive);
                const PickerSearch search(query, locale);
                EXPECT_EQ(PickerLists::itemMatches(item, search), expected)
                    << qPrintable(locale.name()) << " " << qPrintable(text) << " / " << qPrintable(query);
                EXPECT_EQ(PickerLists::itemMatches(folded, search), expected)
                    << qPrintable(locale.name()) << " " << qPrintable(text) << " / " << qPrintable(query);
            }
        }
    }
}

// Texts held in one byte a character and texts held as UTF-16 are found
// alike, ignoring case, whether the query's letters are Latin-1 or not.
TEST(ItemSearch, FindsTextsInEitherFormIgnoringCase)
{
    struct Case {
        QString text;
        bool latin1;
        QString query;
        bool found;
    };
    const QList<Case> cases{
        {QStringLiteral("\u00C4rger im B\u00FCro"), true, QStringLiteral("\u00E4rger"), true},
        {QStringLiteral("\u00E4rger im B\u00FCro"), true, QStringLiteral("\u00C4RGER"), true},
        {QStringLiteral("\u00E4rger im B\u00FCro"), true, QStringLiteral("BURO"), false},
        {QStringLiteral("Stra\u00DFe 5"), true, QStringLiteral("STRA\u00DF"), true},
        {QStringLiteral("Stra\u00DFe 5"), true, QStringLiteral("strasse"), false},
        {QStringLiteral("Stra\u00DFe 5"), true, QStringLiteral("STRASSE"), false},
        {QStringLiteral("Plain Words"), true, QStringLiteral("WORDS"), true},
        {QStringLiteral("Plain Words"), true, QStringLiteral("\u20AC"), false},
        // A Latin-1 query in a UTF-16 text, and the reverse.
        {QStringLiteral("\u00C4rger: 5 \u20AC"), false, QStringLiteral("\u00E4RGER"), true},
        {QStringLiteral("\u00C4rger: 5 \u20AC"), false, QStringLiteral("\u00F6"), false},
        {QStringLiteral("Preis 5 \u20AC"), false, QStringLiteral("PREIS"), true},
        {QStringLiteral("\u00E4rger"), true, QStringLiteral("\u00C4rger \u20AC"), false},
        {QStringLiteral("\u03A9mega und \u00DC"), false, QStringLiteral("\u03C9MEGA UND \u00FC"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + QStringLiteral(" / ") + c.query));
        ClipboardItem item = ClipboardItem::makeText(c.text);
        ASSERT_EQ(item.preview.isLatin1(), c.latin1);
        ClipboardItem unfolded = item;
        unfolded.searchForm = nullptr;
        const PickerSearch search(c.query);
        EXPECT_EQ(PickerLists::itemMatches(item, search), c.found);
        EXPECT_EQ(PickerLists::itemMatches(unfolded, search), c.found);
    }
}

// The ASCII scan reads texts a word at a time: a query is found wherever
// it starts or ends in a word, in texts of every length around a word's,
// in either form, and a near miss at any of those places is not a match.
TEST(ItemSearch, FindsAQueryAtEveryPlaceOfTextsInEitherForm)
{
    struct Form {
        const char* name;
        QString filler; // what the rest of the text is made of
        bool latin1;
    };
    const QList<Form> forms{
        {"ascii", QStringLiteral("x"), true},
        {"latin1", QStringLiteral("\u00E9"), true},
        {"utf16", QStringLiteral("\u20AC"), false},
    };
    const QStringList queries{QStringLiteral("b"),    QStringLiteral("Bu"),   QStringLiteral("budget r"),
                              QStringLiteral("[]"),   QStringLiteral("a0@Z"), QStringLiteral("dad"),
                              QStringLiteral("b  b")};
    for (const Form& form : forms) {
        for (const QString& query : queries) {
            for (int length = query.size(); length <= 20; ++length) {
                for (int at = 0; at + query.size() <= length; ++at) {
                    // The query upper case in a text of the filler, then
                    // the same with its last, first or a middle character
                    // changed.
                    QString text = form.filler.repeated(length);
                    text.replace(at, query.size(), query.toUpper());
                    QList<std::pair<QString, bool>> texts{{text, true}};
                    for (const qsizetype changed : {query.size() - 1, qsizetype(0), query.size() / 2}) {
                        QString miss = text;
                        miss[at + changed] = u'~';
                        texts.append({miss, false});
                    }
                    SCOPED_TRACE(std::string(form.name) + " " + qPrintable(text) + " / " + qPrintable(query));
                    for (const auto& [t, found] : texts) {
                        ClipboardItem item = ClipboardItem::makeText(t);
                        ASSERT_EQ(item.preview.isLatin1(), form.latin1 || length == query.size());
                        EXPECT_EQ(PickerLists::itemMatches(item, PickerSearch(query)), found);
                    }
                }
            }
        }
    }
}

// One history may hold items folded in different languages (the language
// changed between sessions): each search uses only the forms folded in its
// own language, whichever languages were met before.
TEST(ItemSearch, ItemsFoldedInDifferentLanguagesFilterByTheSearchLanguage)
{
    const QLocale english(QLocale::English);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QLocale greek(QLocale::Greek);
    const QStringList texts = {QStringLiteral("IRMAK kenarı"), QStringLiteral("İSTANBUL"),
                               QStringLiteral("Straße ΟΔΟΣ")};
    QList<ClipboardItem> all;
    for (const QLocale& foldedIn : {english, turkish, greek}) {
        for (const QString& text : texts) {
            ClipboardItem item = ClipboardItem::makeText(text);
            item.searchForm = ItemSearchForm::make(item, SearchFolding(foldedIn));
            all.append(item);
        }
    }
    const QStringList queries = {QStringLiteral("irmak"), QStringLiteral("ırmak"), QStringLiteral("istanbul"),
                                 QStringLiteral("i̇stanbul"), QStringLiteral("ς"), QStringLiteral("STRASSE")};
    for (const QLocale& locale : {turkish, english, greek, turkish}) {
        for (const QString& query : queries) {
            QList<QUuid> expected;
            for (const ClipboardItem& item : all)
                if (locale.toLower(item.content.toString()).contains(locale.toLower(query), Qt::CaseInsensitive))
                    expected.append(item.id);
            EXPECT_EQ(idsOf(PickerLists::filterItems(all, PickerSearch(query, locale))), expected)
                << qPrintable(locale.name()) << " / " << qPrintable(query);
        }
    }
}

TEST(PickerSearch, FollowsTheLanguagesCaseRules)
{
    // Turkish pairs I with dotless ı and İ with i.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    EXPECT_TRUE(PickerSearch(QStringLiteral("ırmak"), turkish).matches(QStringLiteral("IRMAK kenarı")));
    EXPECT_TRUE(PickerSearch(QStringLiteral("istanbul"), turkish).matches(QStringLiteral("İSTANBUL")));
    EXPECT_FALSE(PickerSearch(QStringLiteral("ırmak"), QLocale(QLocale::English)).matches(QStringLiteral("IRMAK")));
    // Elsewhere, ordinary case folding beyond ASCII.
    EXPECT_TRUE(PickerSearch(QStringLiteral("ÉTÉ")).matches(QStringLiteral("un été chaud")));
    EXPECT_FALSE(PickerSearch(QStringLiteral("x")).matches(std::optional<QString>()));
}

TEST(PickerLists, PinsAndSnippetsFilterOnTheirTexts)
{
    const QuickPin a = pin(QStringLiteral("alpha beta"));
    const QuickPin b = pin(QStringLiteral("gamma"));
    const PinnedSnippet s1 = snippet(QStringLiteral("Greeting"), QStringLiteral("Dear Sir"));
    const PinnedSnippet s2 = snippet(QStringLiteral("Sign-off"), QStringLiteral("Kind regards, Beta"));

    const PickerLists none = PickerLists::make({a, b}, {}, {s1, s2}, PickerSearch());
    EXPECT_EQ(idsOf(none.filteredPins), (QList<QUuid>{a.id, b.id}));
    EXPECT_EQ(idsOf(none.filteredSnippets), (QList<QUuid>{s1.id, s2.id}));
    EXPECT_TRUE(none.searchedSnippets.isEmpty()) << "the clipboard tab shows snippets only while searching";

    const PickerLists beta = PickerLists::make({a, b}, {}, {s1, s2}, PickerSearch(QStringLiteral("BETA")));
    EXPECT_EQ(idsOf(beta.filteredPins), QList<QUuid>{a.id});
    EXPECT_EQ(idsOf(beta.filteredSnippets), QList<QUuid>{s2.id}) << "content matches";
    EXPECT_EQ(idsOf(beta.searchedSnippets), QList<QUuid>{s2.id});
    const PickerLists greet = PickerLists::make({}, {}, {s1, s2}, PickerSearch(QStringLiteral("greet")));
    EXPECT_EQ(idsOf(greet.filteredSnippets), QList<QUuid>{s1.id}) << "title matches";
}

TEST(PickerLists, ClipboardTabRowsArePinsThenItemsThenSearchedSnippets)
{
    const QList<QuickPin> pins{pin(QStringLiteral("note 1")), pin(QStringLiteral("note 2")),
                               pin(QStringLiteral("note 3"))};
    QList<ClipboardItem> items;
    for (int i = 0; i < 5; ++i)
        items.append(text(QStringLiteral("note item %1").arg(i)));
    items.append(text(QStringLiteral("unrelated")));
    const QList<PinnedSnippet> snippets{snippet(QStringLiteral("Note A"), QStringLiteral("x")),
                                        snippet(QStringLiteral("B"), QStringLiteral("a note")),
                                        snippet(QStringLiteral("C"), QStringLiteral("other"))};

    const PickerLists lists = PickerLists::make(pins, items, snippets, PickerSearch(QStringLiteral("note")));
    const NavigableRows rows = lists.navigableRows(PickerTab::clipboard);
    using K = NavigableRow::Kind;
    EXPECT_EQ(kinds(rows), (QList<K>{K::pin, K::pin, K::pin, K::item, K::item, K::item, K::item, K::item,
                                     K::snippet, K::snippet}));
    EXPECT_EQ(rows.at(5).rowId(), items.at(2).id) << "the third history row has navigable index 5";
    EXPECT_EQ(lists.navListSignature(PickerTab::clipboard), QStringLiteral("clipboard|10"));

    EXPECT_EQ(ids(lists.navigableRows(PickerTab::snippets)), (QList<QUuid>{snippets.at(0).id, snippets.at(1).id}));
    EXPECT_EQ(lists.navListSignature(PickerTab::snippets), QStringLiteral("snippets|2"));
    EXPECT_TRUE(lists.navigableRows(PickerTab::boards).isEmpty());
    EXPECT_EQ(lists.navListSignature(PickerTab::boards), QStringLiteral("boards|0"));

    // One row made alone is the row at that index of the whole list, on
    // every tab; outside the rows there is none.
    for (const PickerTab tab : {PickerTab::clipboard, PickerTab::snippets, PickerTab::boards}) {
        const NavigableRows all = lists.navigableRows(tab);
        for (int i = -1; i <= all.size(); ++i) {
            const std::optional<NavigableRow> one = lists.navigableRow(tab, i);
            ASSERT_EQ(one.has_value(), i >= 0 && i < all.size()) << rawValue(tab).toStdString() << " " << i;
            if (one) {
                EXPECT_EQ(one->rowId(), all.at(i).rowId());
                EXPECT_EQ(one->kind(), all.at(i).kind());
            }
        }
    }
}

} // namespace
