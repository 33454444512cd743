// Shift+Return in the editors whose text is stored and pasted elsewhere
// types a line feed, never the invisible line separator (U+2028) another
// program would receive; a separator the text already held stays.
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "picker/DialogTextEditor.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/PlainTextContent.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorvane;

namespace {

// The pair holds what keeps the editor alive and the editor itself, which may be the same object
// or belong to a form. Each call to make builds a fresh one.
struct Editor {
    const char* name;
    std::function<std::pair<std::shared_ptr<QWidget>, QPlainTextEdit*>()> make;
};

// Fits a T that is itself a QPlainTextEdit: both halves of the pair then point at one object, and
// the raw pointer is valid only as long as the shared one is held.
template <typename T, typename... Args>
std::pair<std::shared_ptr<QWidget>, QPlainTextEdit*> own(Args&&... args)
{
    auto editor = std::make_shared<T>(std::forward<Args>(args)...);
    return {editor, editor.get()};
}

// The list stores functions, not widgets, so no editor exists until a test calls make.
const QList<Editor>& editors()
{
    static const QList<Editor> list{
        {"a plain editor with the helper",
         [] {
             // Only this editor gets the helper from the test. The others are used as they are
             // built and must bring the behaviour themselves.
             auto pair = own<QPlainTextEdit>();
             LineFeedOnShiftReturn::install(pair.second);
             return pair;
         }},
        {"Add Text and Edit Item", [] { return own<HighlightedTextEditor>(); }},
        {"the row's in-place editor", [] { return own<BoardInlineEditor>(); }},
        {"the picker's snippet and content editors", [] { return own<DialogTextEditor>(12, 6, 80, 140); }},
        {"the picker's new snippet row",
         [] {
             auto form = std::make_shared<InlineSnippetAddForm>();
             return std::pair<std::shared_ptr<QWidget>, QPlainTextEdit*>{form, form->contentEditor()};
         }},
    };
    return list;
}

TEST(LineFeedOnShiftReturn, ShiftReturnTypesALineFeedInEveryEditor)
{
    const QString separator(QChar::LineSeparator);
    for (const Editor& each : editors()) {
        SCOPED_TRACE(each.name);
        auto [owner, editor] = each.make();
        owner->show();
        editor->setPlainText(QStringLiteral("kept") + separator + QStringLiteral("as is"));
        // setPlainText leaves the cursor at the start, and the typing has to follow the kept text.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, QStringLiteral("next"));
        // The keypad's Enter has its own key code, so it is tried apart from Return.
        QTest::keyClick(editor, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QTest::keyClicks(editor, QStringLiteral("last"));
        // QPlainTextEdit::toPlainText would turn U+2028 into a line feed and hide the very
        // difference tested here.
        EXPECT_EQ(PlainTextContent::of(editor->document()),
                  QStringLiteral("kept") + separator + QStringLiteral("as is\nnext\nlast"));

        // A selection is replaced by the line break, as Return replaces it.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(PlainTextContent::of(editor->document()), QStringLiteral("\n"));

        // Read only: nothing is typed.
        editor->setReadOnly(true);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        // A second line feed would show that the key still typed.
        EXPECT_EQ(PlainTextContent::of(editor->document()), QStringLiteral("\n"));
    }
}

TEST(LineFeedOnShiftReturn, TheInPlaceEditorStartsALineAndReturnStillSaves)
{
    BoardInlineEditor editor;
    editor.show();
    QSignalSpy saved(&editor, &BoardInlineEditor::submitted);
    editor.setDraft(QStringLiteral("first"));
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&editor, QStringLiteral("second"));
    // Shift+Return must not submit; the plain Return below takes the count from 0 to 1.
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(editor.draft(), QStringLiteral("first\nsecond"));
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(saved.count(), 1);
}

} // namespace
