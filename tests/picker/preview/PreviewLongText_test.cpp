// The preview of a text of one very long line (a copied JSON): resized and
// asked by an input method, it lays out only about what the window shows,
// and the text still reads and copies out whole.
#include "TestEnvironment.h"
#include "picker/preview/PreviewContent.h"
#include "picker/preview/PreviewWindow.h"
#include "ui/BackgroundPlainText.h"
#include "ui/DisplayBreaks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Without a single line break the whole text is one paragraph, the worst case for a layout. Each
// object ends in a comma, so the empty one at the end keeps the JSON valid.
QString oneLineJson()
{
    QString out = QStringLiteral("[");
    for (int i = 0; out.size() < 1'200'000; ++i)
        out += QStringLiteral("{\"id\":%1,\"name\":\"item %1\",\"tags\":[\"a\",\"b\"],\"ok\":true},").arg(i);
    return out + QStringLiteral("{}]");
}

// The characters of the paragraphs Qt holds laid out now.
qsizetype laidOut(const QTextDocument* document)
{
    // A paragraph that isn't laid out has no lines in its layout. The length includes the
    // paragraph's separator, so the sum is slightly above the characters themselves.
    qsizetype count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.layout() && block.layout()->lineCount() > 0)
            count += block.length();
    return count;
}

class PreviewLongText : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(720, 520);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
        PreviewContent content;
        content.kind = PreviewContent::Kind::text;
        content.text = json;
        window.setContent(content);
        // The text is put into the view in the background. The tests need it complete, and the
        // events passed afterwards let the first layout and painting finish before anything is
        // measured.
        ASSERT_TRUE(waitUntil([this] { return !BackgroundPlainText::isLoading(window.textView()); }, 60000));
        QCoreApplication::processEvents();
    }

    const QString json = oneLineJson();
    PreviewWindow window;
};

TEST_F(PreviewLongText, AResizeLaysOutAboutWhatTheWindowShows)
{
    const QTextDocument* document = window.textView()->document();
    // Larger first, then back to the starting size, so both steps really change the width and make
    // the lines wrap anew.
    for (const QSize size : {QSize(900, 700), QSize(720, 520)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        // Paints at once instead of at some later event, so the lines in view are laid out before
        // they are counted.
        window.textView()->viewport()->repaint();
        EXPECT_GT(laidOut(document), 0) << "the lines in view are laid out";
        // With 1.2 million characters the bound is about 120,000: far more than a window shows,
        // far less than the whole text.
        EXPECT_LT(laidOut(document), json.size() / 10)
            << "laid out after a resize to " << size.width() << "x" << size.height();
    }
}

TEST_F(PreviewLongText, AnInputMethodIsToldThereIsNoInputHere)
{
    QPlainTextEdit* view = window.textView();
    view->setFocus();
    // Asks for everything in one go, as an input method may, including the answers that would need
    // the caret's line laid out.
    QInputMethodQueryEvent query(Qt::ImQueryAll);
    QCoreApplication::sendEvent(view, &query);
    EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
    EXPECT_TRUE(query.value(Qt::ImReadOnly).toBool());
    EXPECT_FALSE(query.value(Qt::ImCursorRectangle).isValid()) << "nothing laid out to answer where the caret is";
    EXPECT_FALSE(query.value(Qt::ImSurroundingText).isValid());
}

TEST_F(PreviewLongText, TheCutsAreForDisplayOnly)
{
    const QTextDocument* document = window.textView()->document();
    // Half the number of full-length pieces is enough, since cuts may fall earlier or later. Were
    // the limit 1000, 1.2 million characters would have to give more than 600 paragraphs.
    EXPECT_GT(document->blockCount(), json.size() / PreviewWindow::previewLongestLine / 2) << "shown in short lines";
    EXPECT_EQ(DisplayBreaks::text(document), json) << "read back whole";
    QPlainTextEdit* view = window.textView();
    view->selectAll();
    view->copy();
    // Qt's own copy would put the display cuts into the clipboard as line breaks, so equality
    // shows that the view takes them out.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), json) << "copied out whole";
}

} // namespace
