// A text set in the background is cut for display only in an editor that
// joins the cuts back: any other editor holds the text's long lines whole,
// so that what it reads and copies out carries no line feed at a cut.
#include "ui/BackgroundPlainText.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/DisplayBreaks.h"
#include "ui/PlainTextContent.h"

#include "TestEnvironment.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::waitUntil;

namespace {

TEST(BackgroundPlainText, OnlyAnEditorThatJoinsCutsBackIsGivenThem)
{
    const qsizetype longest = DisplayBreaks::longestShownLine;
    // One long line set at once, and one long enough to be set on a worker.
    const QString shortText = QStringLiteral("head\n") + QString(3 * longest, u'a') + QStringLiteral("\ntail");
    const QString longText = QStringLiteral("head\n") + QString(BackgroundPlainText::atOnceLimit + longest, u'b');
    ASSERT_LE(shortText.size(), BackgroundPlainText::atOnceLimit);
    for (const QString& text : {shortText, longText}) {
        SCOPED_TRACE(text.size());
        QPlainTextEdit plain;
        CutLinesTextEdit cutting;
        bool plainShown = false;
        bool cuttingShown = false;
        BackgroundPlainText::set(&plain, text, [&] { plainShown = true; });
        BackgroundPlainText::set(&cutting, text, [&] { cuttingShown = true; });
        ASSERT_TRUE(waitUntil([&] { return plainShown && cuttingShown; }));

        EXPECT_EQ(plain.toPlainText(), text);
        EXPECT_FALSE(DisplayBreaks::hasCuts(plain.document()));
        EXPECT_EQ(plain.document()->blockCount(), text.count(u'\n') + 1);

        EXPECT_EQ(PlainTextContent::of(cutting.document()), text);
        EXPECT_LE(DisplayBreaks::longestBlock(cutting.document()), longest);
    }
}

} // namespace
