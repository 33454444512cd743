// Add Text's editor shows long lines cut for display, however the text
// arrives (set, pasted, a file loaded or dropped on it, keys typed at a
// cut), small or large enough for the worker: the text, the counts and the
// items each split mode makes are the text's own, the bands cover the
// items where the document shows them, and no paragraph outgrows the cut
// length (typing into one lengthens it by what is typed, no more).
#include "TestEnvironment.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "ui/DisplayBreaks.h"
#include "ui/PlainTextContent.h"
#include "ui/PlainTextDocuments.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::waitUntil;

namespace {

enum class Shape { lines, spacedLine, word };

// `size` characters at least of one shape.
QString shaped(Shape shape, int size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i) {
        switch (shape) {
        case Shape::lines:
            text += QStringLiteral("Line %1 of the notes, with a few words on it\n").arg(i);
            break;
        case Shape::spacedLine:
            text += QStringLiteral("{\"id\": %1, \"name\": \"item %1\", \"ok\": true}, ").arg(i);
            break;
        case Shape::word:
            text += QChar(char16_t(u'a' + i % 26));
            break;
        }
    }
    return text;
}

const char* nameOf(Shape shape)
{
    switch (shape) {
    case Shape::lines:
        return "many lines";
    case Shape::spacedLine:
        return "one line with spaces";
    case Shape::word:
        return "one word";
    }
    return "";
}

bool settled(const HighlightedTextEditor& editor)
{
    return !editor.isLoading() && editor.isAnalysisCurrent();
}

// The text from the start up to a place in the document.
int textPlace(const QTextDocument* document, int position)
{
    return int(DisplayBreaks::text(document, 0, position).size());
}

// Where keys are typed "at a cut": the start of the second paragraph that
// continues a line, or of the tenth line where no line is cut.
int cutPlace(const QTextDocument* document)
{
    int continuing = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (DisplayBreaks::continuesLine(block) && ++continuing == 2)
            return block.position();
    }
    return document->findBlockByNumber(10).position();
}

void caretAt(QPlainTextEdit* editor, int position, int anchor = -1)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

class LongLines : public ::testing::Test {
protected:
    LongLines()
    {
        panel.resize(520, 600);
        panel.show();
    }

    AddTextDialog::Services services()
    {
        return {[this](const QStringList& contents) { added.append(contents); }, [this] { return fileText; }};
    }

    // Everything read out of the dialog is `expected`: its text, counts and
    // the items of every mode, and the bands of its lines where the
    // document shows them; its document is cut to paragraphs no longer
    // than the limit and `allowance`.
    void expectExact(AddTextDialog& dialog, const QString& expected, int allowance)
    {
        HighlightedTextEditor* editor = dialog.editor();
        ASSERT_TRUE(waitUntil([&] { return settled(*editor); }));
        const QTextDocument* document = editor->document();
        EXPECT_EQ(dialog.text(), expected);
        EXPECT_EQ(PlainTextContent::of(document), expected);
        EXPECT_LE(DisplayBreaks::longestBlock(document), DisplayBreaks::longestShownLine + allowance);
        const PasteSplit::Counts counts = PasteSplit::counts(expected);
        EXPECT_EQ(dialog.counts().lines, counts.lines);
        EXPECT_EQ(dialog.counts().paragraphs, counts.paragraphs);
        EXPECT_EQ(dialog.counts().labels, counts.labels);
        for (const PasteSplitMode mode : {PasteSplitMode::single, PasteSplitMode::paragraphs, PasteSplitMode::lines}) {
            std::optional<QStringList> items;
            editor->withContents(mode, [&](const QStringList& contents) { items = contents; });
            ASSERT_TRUE(waitUntil([&] { return items.has_value(); }));
            EXPECT_EQ(*items, PasteSplit::contents(expected, mode)) << "mode " << int(mode);
        }
        if (counts.lines >= 2) {
            dialog.setSplitMode(PasteSplitMode::lines);
            ASSERT_TRUE(waitUntil([&] { return settled(*editor); }));
            const QList<PasteSplit::Range> items = PasteSplit::itemRanges(expected, PasteSplitMode::lines);
            const QList<HighlightedTextEditor::Band> bands = editor->bands();
            ASSERT_EQ(bands.size(), items.size());
            for (int i = 0; i < bands.size(); ++i) {
                const PasteSplit::Range shown = bands.at(i).range;
                ASSERT_EQ(DisplayBreaks::text(document, shown.location, shown.location + shown.length),
                          expected.mid(items.at(i).location, items.at(i).length))
                    << "band " << i;
            }
        }
    }

    QWidget panel;
    QList<QStringList> added;
    std::optional<QString> fileText;
};

// The ways a text comes in, each with the text the dialog then holds and
// how much typing may have lengthened a paragraph.
struct Arrival {
    const char* name;
    std::function<QString(AddTextDialog&, const QString&)> bring;
    int allowance = 0;
};

TEST_F(LongLines, EveryShapeArrivesExactAndCutInEveryWay)
{
    const QList<Arrival> arrivals = {
        {"set",
         [](AddTextDialog& dialog, const QString& text) {
             dialog.present();
             dialog.setText(text);
             return text;
         }},
        {"pasted",
         [](AddTextDialog& dialog, const QString& text) {
             dialog.present();
             QApplication::clipboard()->setText(text);
             dialog.editor()->paste();
             return text;
         }},
        {"pasted into itself at a cut",
         [](AddTextDialog& dialog, const QString& text) {
             dialog.present();
             dialog.setText(text);
             HighlightedTextEditor* editor = dialog.editor();
             EXPECT_TRUE(waitUntil([&] { return settled(*editor); }));
             const int at = cutPlace(editor->document());
             const int place = textPlace(editor->document(), at);
             caretAt(editor, at);
             QApplication::clipboard()->setText(text);
             editor->paste();
             EXPECT_TRUE(waitUntil([&] { return settled(*editor); }));
             EXPECT_EQ(textPlace(editor->document(), editor->textCursor().position()), place + text.size())
                 << "the caret after what was pasted";
             return text.left(place) + text + text.mid(place);
         }},
        {"a file loaded",
         [this](AddTextDialog& dialog, const QString& text) {
             dialog.present();
             fileText = text;
             dialog.loadFromFile();
             return text;
         }},
        {"a file dropped on a text",
         [](AddTextDialog& dialog, const QString& text) {
             dialog.present();
             dialog.setText(QStringLiteral("notes"));
             dialog.presentWithFileText(text);
             return QStringLiteral("notes\n\n") + text;
         }},
        {"keys typed at a cut, then undone",
         [](AddTextDialog& dialog, const QString& text) {
             dialog.present();
             dialog.setText(text);
             HighlightedTextEditor* editor = dialog.editor();
             EXPECT_TRUE(waitUntil([&] { return settled(*editor); }));
             // What a plain editor makes of the same keys, its caret in the
             // text at `place`.
             QString model = text;
             const int at = cutPlace(editor->document());
             int place = textPlace(editor->document(), at);
             caretAt(editor, at);
             const auto key = [&](Qt::Key key) {
                 QTest::keyClick(editor, key);
                 EXPECT_TRUE(waitUntil([&] { return settled(*editor); }));
             };
             key(Qt::Key_Backspace);
             model.remove(--place, 1);
             key(Qt::Key_Delete);
             model.remove(place, 1);
             key(Qt::Key_X);
             model.insert(place++, QLatin1Char('x'));
             key(Qt::Key_Return);
             model.insert(place++, QLatin1Char('\n'));
             key(Qt::Key_Backspace); // the line joined again: cut again
             model.remove(--place, 1);
             EXPECT_EQ(dialog.text(), model);
             EXPECT_EQ(textPlace(editor->document(), editor->textCursor().position()), place);
             // A selection across the next cut typed over.
             const int next = cutPlace(editor->document());
             caretAt(editor, next + 3, next - 3);
             const int from = textPlace(editor->document(), next - 3);
             const int to = textPlace(editor->document(), next + 3);
             key(Qt::Key_Z);
             model.replace(from, to - from, QStringLiteral("z"));
             EXPECT_EQ(dialog.text(), model);
             EXPECT_LE(DisplayBreaks::longestBlock(editor->document()), DisplayBreaks::longestShownLine + 2);
             // Undone to the start, cuts and all.
             while (editor->document()->isUndoAvailable())
                 editor->undo();
             return text;
         },
         2},
    };
    // Below and above the size at which the editor hands its text to a
    // worker.
    for (const int size : {30'000, 150'000}) {
        for (const Shape shape : {Shape::lines, Shape::spacedLine, Shape::word}) {
            const QString text = shaped(shape, size);
            for (const Arrival& arrival : arrivals) {
                SCOPED_TRACE(QStringLiteral("%1 of %2, %3").arg(size).arg(nameOf(shape), arrival.name).toStdString());
                added.clear();
                AddTextDialog dialog(services(), &panel);
                const QString expected = arrival.bring(dialog, text);
                expectExact(dialog, expected, arrival.allowance);
                EXPECT_EQ(DisplayBreaks::hasCuts(dialog.editor()->document()), shape != Shape::lines);
                if (HasFatalFailure())
                    return;
                const PasteSplitMode mode = dialog.splitMode();
                dialog.commit();
                ASSERT_TRUE(waitUntil([&] { return !added.isEmpty(); }));
                EXPECT_EQ(added.first(), PasteSplit::contents(expected, mode));
            }
        }
    }
}

// The lines around a cut line are tinted where they show, the cuts taking
// their room in the document; the bands in view are drawn there too.
TEST(HighlightedEditorLongLines, BandsAfterACutLineAreDrawnOverTheirOwnText)
{
    for (const int size : {25'000, 120'000}) {
        SCOPED_TRACE(size);
        HighlightedTextEditor editor;
        editor.resize(500, 400);
        editor.show();
        const QString text =
            QStringLiteral("short\n") + shaped(Shape::word, size) + QStringLiteral("\nlast line\n\n## next\nbody");
        editor.setText(text);
        editor.setSplitMode(PasteSplitMode::lines);
        ASSERT_TRUE(waitUntil([&] { return settled(editor); }));
        ASSERT_GT(editor.document()->characterCount(), text.size() + 2) << "the long line is cut";
        const QStringList lines = PasteSplit::contents(text, PasteSplitMode::lines);
        QStringList banded;
        for (const HighlightedTextEditor::Band& band : editor.bands())
            banded << DisplayBreaks::text(editor.document(), band.range.location,
                                          band.range.location + band.range.length);
        EXPECT_EQ(banded, lines);

        // At the end, the last lines are in view and drawn over their text.
        editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
        QStringList drawn;
        for (const QTextEdit::ExtraSelection& selection : editor.extraSelections())
            drawn << DisplayBreaks::text(editor.document(), selection.cursor.selectionStart(),
                                         selection.cursor.selectionEnd());
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_EQ(drawn.last(), QStringLiteral("body"));
        EXPECT_TRUE(drawn.contains(QStringLiteral("last line")));
    }
}

} // namespace
