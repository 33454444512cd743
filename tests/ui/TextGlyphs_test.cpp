// Texts in other scripts than Latin that a new user meets at once: the
// sample board's greeting and the translation languages' own names. With the
// fonts the set-up installs, every character has a glyph, so none of them
// is drawn as an empty box.
#include "ai/LanguageNames.h"
#include "boards/SampleBoard.h"
#include "ui/Theme.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The characters of `text` that no installed font has a glyph for.
QStringList missingGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList missing;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                missing.append(run.rawFont().familyName());
    return missing;
}

} // namespace

TEST(TextGlyphs, TheSampleBoardsTextsAreDrawnWithoutBoxes)
{
    QStringList texts;
    for (const BoardItem& item : SampleBoard::textItems())
        texts << item.label << item.content;
    texts << QStringLiteral("Quorvane \U0001F44B"); // the title of its drawn picture
    ASSERT_TRUE(texts.join(QString()).contains(QStringLiteral("\U0001F44B")));
    for (const QString& text : texts)
        EXPECT_EQ(missingGlyphs(text, Theme::font(13)), QStringList()) << text.toStdString();
}

TEST(TextGlyphs, TranslationLanguagesShowTheirOwnNames)
{
    for (const LanguageCatalogEntry& entry : translationLanguageCatalog())
        EXPECT_EQ(missingGlyphs(entry.label, Theme::font(13)), QStringList()) << entry.label.toStdString();
}
