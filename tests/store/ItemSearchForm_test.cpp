// The folded forms the picker's search compares: a plain "contains" of two
// folded texts must answer exactly as "contains, ignoring case" of the texts
// lowered by the language's rules, and a form must never stand for a field
// that was set anew after it was made.
#include "store/ClipboardItem.h"
#include "store/ItemSearchForm.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

bool referenceContains(const QString& field, const QString& query, const QLocale& locale)
{
    return locale.toLower(field).contains(locale.toLower(query), Qt::CaseInsensitive);
}

TEST(SearchFolding, PlainContainsOfFoldedFormsAgreesWithCaseInsensitiveContains)
{
    // Letters whose case differs between languages, title case, letters
    // with a longer full folding, Greek final sigma, Cherokee (whose
    // folding goes to capitals), letters beyond 16 bits and plain ASCII.
    const QStringList texts = {
        QStringLiteral("IRMAK kenarı"),     QStringLiteral("İSTANBUL istanbul"), QStringLiteral("Straße STRASSE"),
        QStringLiteral("ǅemal ǄEMAL ǆemal"), QStringLiteral("ΟΔΟΣ οδος οδοσ"),   QStringLiteral("ſtop Stop"),
        QStringLiteral("ᏣᎳᎩ ꮳꮃꭹ"),           QStringLiteral("𐐀𐐨 Deseret"),        QStringLiteral("Kelvin \u212A k"),
        QStringLiteral("Hello World"),      QStringLiteral("été ÉTÉ"),           QStringLiteral("  two  spaces"),
    };
    const QStringList queries = {
        QStringLiteral("ı"),   QStringLiteral("I"),   QStringLiteral("i"),  QStringLiteral("İ"), QStringLiteral("ss"),
        QStringLiteral("ß"),   QStringLiteral("ǆ"),   QStringLiteral("Ǆe"), QStringLiteral("ς"), QStringLiteral("Σ"),
        QStringLiteral("s"),   QStringLiteral("Ꮳ"),   QStringLiteral("ꮳꮃ"), QStringLiteral("𐐨"), QStringLiteral("𐐀"),
        QStringLiteral("K"),   QStringLiteral("WOR"), QStringLiteral("Été"), QStringLiteral("  "), QStringLiteral("o w"),
    };
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Turkish, QLocale::Turkey),
                                  QLocale(QLocale::Lithuanian), QLocale(QLocale::Greek), QLocale::c()}) {
        const SearchFolding folding(locale);
        for (const QString& text : texts)
            for (const QString& query : queries)
                EXPECT_EQ(folding.fold(text).contains(folding.fold(query)), referenceContains(text, query, locale))
                    << qPrintable(locale.name()) << " \"" << qPrintable(text) << "\" / \"" << qPrintable(query)
                    << "\"";
    }
}

TEST(ItemSearchForm, HoldsTheFoldedFieldsUntilAFieldIsSetAnew)
{
    using Field = ItemSearchForm::Field;
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("Quarterly RÉPORT"));
    item.setCustomLabel(QStringLiteral("Wörk"));
    item.foldForSearch();
    ASSERT_TRUE(item.searchForm);
    const ItemSearchForm& form = *item.searchForm;
    const QString* preview = form.folded(Field::kind, ItemSearchForm::fieldText(item, Field::kind));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(*preview, QStringLiteral("quarterly réport"));
    const QString* label = form.folded(Field::label, ItemSearchForm::fieldText(item, Field::label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(*label, QStringLiteral("wörk"));

    // A copy shares the form; a field set on the copy, even to equal text,
    // is no longer the text that was folded.
    ClipboardItem copy = item;
    EXPECT_NE(form.folded(Field::kind, ItemSearchForm::fieldText(copy, Field::kind)), nullptr);
    copy.preview = QStringLiteral("Something élse");
    QString relabelled = QStringLiteral("Wörk");
    relabelled.detach();
    copy.setCustomLabel(relabelled);
    EXPECT_EQ(form.folded(Field::kind, ItemSearchForm::fieldText(copy, Field::kind)), nullptr);
    EXPECT_EQ(form.folded(Field::label, ItemSearchForm::fieldText(copy, Field::label)), nullptr);
    // The original still matches its form.
    EXPECT_NE(form.folded(Field::kind, ItemSearchForm::fieldText(item, Field::kind)), nullptr);
}

// Plain ASCII is searched as it is, so only other text costs a folded copy.
TEST(ItemSearchForm, OnlyTextBeyondAsciiIsFoldedInAdvance)
{
    using Field = ItemSearchForm::Field;
    EXPECT_FALSE(ClipboardItem::makeText(QStringLiteral("Plain ASCII text")).searchForm);
    EXPECT_FALSE(ClipboardItem::makeFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/Report.PDF"))).searchForm);

    const ClipboardItem file = ClipboardItem::makeFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/Résumé.PDF")));
    ASSERT_TRUE(file.searchForm);
    const QString* name = file.searchForm->folded(Field::kind, ItemSearchForm::fieldText(file, Field::kind));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, QStringLiteral("résumé.pdf"));

    // In Turkish even plain ASCII folds differently (I to dotless ı).
    ClipboardItem text = ClipboardItem::makeText(QStringLiteral("ISTANBUL"));
    text.searchForm = ItemSearchForm::make(text, SearchFolding(QLocale(QLocale::Turkish, QLocale::Turkey)));
    ASSERT_TRUE(text.searchForm);
    EXPECT_EQ(*text.searchForm->folded(Field::kind, ItemSearchForm::fieldText(text, Field::kind)),
              QStringLiteral("ıstanbul"));
}

// Items restored together hold the very same title text and share one form;
// each must still find its own fields through it, and an item whose fields
// differ, or were set anew, must get a form of its own.
TEST(ItemSearchForm, ItemsHoldingTheSameTextsShareOneFormThatStaysRightForEach)
{
    using Field = ItemSearchForm::Field;
    const QString title = QStringLiteral("Brief \u2014 Éditeur");
    const auto withTitle = [](const QString& text, const QString& windowTitle) {
        ClipboardItem item = ClipboardItem::makeText(text);
        item.sourceWindowTitle = windowTitle;
        item.foldForSearch();
        return item;
    };
    const auto foldedTitle = [](const ClipboardItem& item) {
        return item.searchForm->folded(Field::windowTitle, ItemSearchForm::fieldText(item, Field::windowTitle));
    };
    const ClipboardItem a = withTitle(QStringLiteral("alpha"), title);
    ClipboardItem b = withTitle(QStringLiteral("beta"), title);
    ASSERT_TRUE(a.searchForm);
    EXPECT_EQ(a.searchForm, b.searchForm);
    ASSERT_NE(foldedTitle(b), nullptr);
    EXPECT_EQ(*foldedTitle(b), QStringLiteral("brief \u2014 éditeur"));

    QString apart = title;
    apart.detach();
    const ClipboardItem c = withTitle(QStringLiteral("gamma"), apart);
    EXPECT_NE(c.searchForm, a.searchForm);
    EXPECT_NE(foldedTitle(c), nullptr);

    const ClipboardItem d = withTitle(QStringLiteral("Délta"), title);
    ASSERT_NE(d.searchForm, a.searchForm);
    const QString* preview = d.searchForm->folded(Field::kind, ItemSearchForm::fieldText(d, Field::kind));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(*preview, QStringLiteral("délta"));
    EXPECT_EQ(a.searchForm->folded(Field::kind, ItemSearchForm::fieldText(d, Field::kind)), nullptr);

    b.sourceWindowTitle = QStringLiteral("Autre fenêtre");
    b.foldForSearch();
    EXPECT_NE(b.searchForm, a.searchForm);
    ASSERT_NE(foldedTitle(b), nullptr);
    EXPECT_EQ(*foldedTitle(b), QStringLiteral("autre fenêtre"));
    ASSERT_NE(foldedTitle(a), nullptr);
    EXPECT_EQ(*foldedTitle(a), QStringLiteral("brief \u2014 éditeur"));
}

} // namespace
