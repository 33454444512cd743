// Every editor of a text pastes another program's copy as the clipboard
// watch read it, by every way a user pastes (Ctrl+V, Shift+Insert, the
// context menu's Paste), and pastes exactly what a paste from Qt's
// clipboard would, undo steps included; with no watched copy (our own, or
// one of files) it reads Qt's clipboard.
#include "WatchedClipboardInstalled.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "picker/ContentEditorDialog.h"
#include "picker/DialogTextEditor.h"
#include "picker/PickerSearchBox.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "platform/fake/FakePasteboard.h"
#include "settings/ApplicationChooser.h"
#include "TestEnvironment.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/DialogTextField.h"
#include "ui/DisplayBreaks.h"
#include "ui/PlainTextContent.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include <functional>
#include <memory>

using namespace quorvane;

namespace {

// An editor as its window holds it; `host` keeps it alive.
struct Editor {
    std::unique_ptr<QWidget> host;
    QWidget* field = nullptr;
};

struct EditorKind {
    const char* name;
    std::function<Editor()> make;
};

template <typename T, typename... Args>
Editor alone(Args&&... args)
{
    auto* field = new T(std::forward<Args>(args)...);
    return {std::unique_ptr<QWidget>(field), field};
}

template <typename Host>
Editor hosted(std::unique_ptr<Host> host, QWidget* field)
{
    return {std::unique_ptr<QWidget>(host.release()), field};
}

const EditorKind editors[] = {
    {"snippet content in Settings, the report's description", [] { return alone<CutLinesTextEdit>(); }},
    {"the Edit card's text",
     [] {
         auto card = std::make_unique<ContentEditorDialog>(QString());
         QWidget* field = card->editor();
         return hosted(std::move(card), field);
     }},
    {"the snippet editor's content", [] { return alone<DialogTextEditor>(12, 6, 80, 140); }},
    {"the inline snippet form's content",
     [] {
         auto form = std::make_unique<InlineSnippetAddForm>();
         QWidget* field = form->contentEditor();
         return hosted(std::move(form), field);
     }},
    {"the inline snippet form's name",
     [] {
         auto form = std::make_unique<InlineSnippetAddForm>();
         QWidget* field = form->nameField();
         return hosted(std::move(form), field);
     }},
    {"a board row's inline editor", [] { return alone<BoardInlineEditor>(); }},
    {"Add Text and the board item's Edit", [] { return alone<HighlightedTextEditor>(); }},
    {"the picker's search field",
     [] {
         auto box = std::make_unique<PickerSearchBox>(QStringLiteral("Search"));
         QWidget* field = box->field();
         return hosted(std::move(box), field);
     }},
    {"the application chooser's search",
     [] {
         auto chooser = std::make_unique<ApplicationChooser>(QList<DesktopEntry>{});
         QWidget* field = chooser->searchField();
         return hosted(std::move(chooser), field);
     }},
    {"a label, name or settings field", [] { return alone<WatchedPasteLineEdit>(); }},
    {"a card's one-line field", [] { return alone<DialogTextField>(); }},
};

enum class Path { ctrlV, shiftInsert, menu };
const struct {
    const char* name;
    Path path;
} paths[] = {{"Ctrl+V", Path::ctrlV}, {"Shift+Insert", Path::shiftInsert}, {"the menu's Paste", Path::menu}};

QString textOf(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}

// The menu the editor shows on a right click (or the Menu key), its Paste
// chosen.
void pasteFromMenu(QWidget* field)
{
    QContextMenuEvent opened(QContextMenuEvent::Keyboard, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(field, &opened);
    QMenu* menu = nullptr;
    for (QMenu* each : field->findChildren<QMenu*>())
        if (each->isVisible())
            menu = each;
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    menu->close();
}

void paste(QWidget* field, Path path)
{
    switch (path) {
    case Path::ctrlV:
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        break;
    case Path::shiftInsert:
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Path::menu:
        pasteFromMenu(field);
        break;
    }
}

// What the user sees: typed "ab", pasted, typed "z", then each undo.
QStringList typePasteAndUndo(QWidget* field, Path path)
{
    field->show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    paste(field, path);
    QStringList seen{textOf(field)};
    QTest::keyClicks(field, QStringLiteral("z"));
    for (int undo = 0; undo < 3; ++undo) {
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        seen << textOf(field);
    }
    return seen;
}

PasteboardContents copyOf(const QString& text, const QList<QUrl>& files = {})
{
    PasteboardContents copied;
    copied.types = {QStringLiteral("text/plain")};
    copied.text = text;
    copied.fileUrls = files;
    return copied;
}

const QString fromQt = QStringLiteral("from Qt");
const QString watched = QStringLiteral("the watched\r\ncopy");

enum class Source { watched, ownCopy, copiedFiles };
const struct {
    const char* name;
    Source source;
    QString pasted; // what the paste must bring
} sources[] = {
    {"another program's copy: the watched text", Source::watched, watched},
    {"a copy of our own: Qt's clipboard", Source::ownCopy, fromQt},
    {"copied files: Qt's clipboard", Source::copiedFiles, fromQt},
};

TEST(EditorPastes, EveryEditorPastesTheWatchedCopyByEveryPathAsQtWouldPasteIt)
{
    for (const EditorKind& kind : editors) {
        for (const auto& way : paths) {
            for (const auto& from : sources) {
                SCOPED_TRACE(std::string(kind.name) + ", " + way.name + ", " + from.name);
                // The same editor pasting the expected text from Qt's clipboard.
                QApplication::clipboard()->setText(from.pasted);
                Editor reference = kind.make();
                const QStringList expected = typePasteAndUndo(reference.field, way.path);
                ASSERT_TRUE(expected.first().contains(from.pasted.left(3)));

                FakePasteboard pasteboard;
                const quorvane::test::WatchedClipboardInstalled installed(pasteboard);
                switch (from.source) {
                case Source::watched:
                    pasteboard.simulateCopy(copyOf(watched));
                    break;
                case Source::ownCopy: {
                    PasteboardPayload ours;
                    ours.setPlainText(QStringLiteral("ours"));
                    pasteboard.write(ours);
                    break;
                }
                case Source::copiedFiles:
                    pasteboard.simulateCopy(copyOf(QStringLiteral("/tmp/a.txt"), {QUrl::fromLocalFile("/tmp/a.txt")}));
                    break;
                }
                // Qt's clipboard holds another text: only the watch has this one.
                QApplication::clipboard()->setText(fromQt);
                Editor editor = kind.make();
                EXPECT_EQ(typePasteAndUndo(editor.field, way.path), expected);
            }
        }
    }
}

// A text dropped on the editor below its last line: it goes in at the end.
void dropOn(QPlainTextEdit* editor, const QString& text)
{
    QMimeData data;
    data.setText(text);
    QWidget* area = editor->viewport();
    const QPoint below(area->width() - 2, area->height() - 2);
    QDragEnterEvent entered(below, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &entered);
    QDragMoveEvent moved(below, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &moved);
    QDropEvent dropped(QPointF(below), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &dropped);
}

QString manyLines(qsizetype size)
{
    QString text;
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("line %1 of a copied log, with words to wrap\n").arg(line);
    return text;
}

QString oneLine(qsizetype size)
{
    QString text = QStringLiteral("[");
    for (int field = 0; text.size() < size; ++field)
        text += QStringLiteral("{\"id\":%1,\"name\":\"item %1\"},").arg(field);
    return text + QLatin1Char(']');
}

// "abcd" typed into `field`, shown and focused, and "bc" selected.
void typeAbcdAndSelectBc(QPlainTextEdit* field)
{
    field->show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abcd"));
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
}

// The texts every editor is given: small, and large in both shapes.
struct CopiedText {
    const char* name;
    QString text;
};

std::vector<CopiedText> copiedTexts()
{
    return {
        {"a small text", QStringLiteral("small\ncopy")},
        {"a large text of many lines", manyLines(300'000)},
        {"a large text of one line", oneLine(300'000)},
    };
}

TEST(EditorPastes, EveryEditorTakesATextOfAnySizeAtTheCaretAsOneUndoStepByEveryPath)
{
    enum class Way { key, menu, drop };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"Ctrl+V", Way::key}, {"the menu's Paste", Way::menu}, {"a drop", Way::drop}};
    const std::vector<CopiedText> texts = copiedTexts();
    for (const EditorKind& kind : editors) {
        for (const auto& way : ways) {
            for (const auto& copied : texts) {
                Editor editor = kind.make();
                auto* field = qobject_cast<QPlainTextEdit*>(editor.field);
                if (!field)
                    break; // a one-line field
                SCOPED_TRACE(std::string(kind.name) + ", " + way.name + ", " + copied.name);
                // A paste replaces "bc"; a drop below the text goes in at
                // its end.
                typeAbcdAndSelectBc(field);
                QApplication::clipboard()->setText(copied.text);
                QString before = QStringLiteral("a") + copied.text;
                QString after = QStringLiteral("d");
                switch (way.way) {
                case Way::key:
                    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                    break;
                case Way::menu:
                    pasteFromMenu(field);
                    break;
                case Way::drop:
                    dropOn(field, copied.text);
                    before = QStringLiteral("abcd") + copied.text;
                    after.clear();
                    break;
                }
                // Typed at once, while a large text may still be going in.
                QTest::keyClicks(field, QStringLiteral("yz"));
                const QString typed = QStringLiteral("yz");
                const QString expected = before + typed + after;
                EXPECT_TRUE(test::waitUntil([&] { return PlainTextContent::of(field->document()) == expected; }))
                    << PlainTextContent::of(field->document()).size() << " of " << expected.size();
                EXPECT_FALSE(field->isReadOnly());
                const int caret = field->textCursor().position();
                EXPECT_EQ(PlainTextContent::of(field->document()).size(), expected.size());
                EXPECT_EQ(DisplayBreaks::text(field->document(), 0, caret), before + typed);
                // The text goes in one undo, never in parts. Qt may take the
                // keys typed just after an insertion out with it, or first.
                QStringList undone;
                for (int undo = 0; undo < 3 && PlainTextContent::of(field->document()) != QStringLiteral("abcd"); ++undo) {
                    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
                    // A large step is undone over a few turns, the editor held.
                    ASSERT_TRUE(test::waitUntil([&] { return !field->isReadOnly(); }));
                    undone << PlainTextContent::of(field->document());
                }
                ASSERT_FALSE(undone.isEmpty());
                EXPECT_EQ(undone.takeLast(), QStringLiteral("abcd"));
                for (const QString& step : undone)
                    EXPECT_EQ(step, before + after);
            }
        }
    }
}

// Ctrl+Z and the redo keys (Ctrl+Shift+Z, Ctrl+Y) each as the menu's Undo
// and Redo do them.
void undoOrRedo(QWidget* field, bool undo)
{
    if (undo)
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    else
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

// "abcd" typed, "bc" selected and `pasted` pasted over them, all of it in.
void typeAndPasteOverBc(QPlainTextEdit* field, const QString& pasted)
{
    typeAbcdAndSelectBc(field);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// A paste of any size is one undo step and one redo step: each brings back
// exactly the text before or after it, its long lines cut for display, and
// keys typed while the undo or redo goes on land after it, as if typed once
// it is over.
TEST(EditorPastes, EveryEditorUndoesAndRedoesAPasteOfAnySizeAsOneStep)
{
    const std::vector<CopiedText> texts = copiedTexts();
    enum class Typed { nothing, duringUndo, duringRedo };
    for (const EditorKind& kind : editors) {
        for (const auto& copied : texts) {
            for (const Typed typed : {Typed::nothing, Typed::duringUndo, Typed::duringRedo}) {
                Editor editor = kind.make();
                auto* field = qobject_cast<QPlainTextEdit*>(editor.field);
                if (!field)
                    break; // a one-line field
                SCOPED_TRACE(std::string(kind.name) + ", " + copied.name + ", typed "
                             + (typed == Typed::nothing ? "nothing" : typed == Typed::duringUndo ? "during the undo" : "during the redo"));
                const auto text = [&] { return PlainTextContent::of(field->document()); };
                const auto settled = [&] { return test::waitUntil([&] { return !field->isReadOnly(); }); };
                const auto cutRight = [&] {
                    EXPECT_LE(DisplayBreaks::longestBlock(field->document()), DisplayBreaks::longestShownLine);
                };
                typeAndPasteOverBc(field, copied.text);
                const QString pasted = QStringLiteral("a") + copied.text + QStringLiteral("d");
                ASSERT_TRUE(test::waitUntil([&] { return !field->isReadOnly() && text() == pasted; }));

                undoOrRedo(field, true);
                if (typed == Typed::duringUndo)
                    QTest::keyClicks(field, QStringLiteral("yz"));
                ASSERT_TRUE(settled());
                if (typed == Typed::duringUndo) {
                    // The same editor with the keys typed once the undo is over.
                    Editor reference = kind.make();
                    auto* after = qobject_cast<QPlainTextEdit*>(reference.field);
                    typeAndPasteOverBc(after, copied.text);
                    ASSERT_TRUE(test::waitUntil([&] { return !after->isReadOnly() && PlainTextContent::of(after->document()) == pasted; }));
                    undoOrRedo(after, true);
                    ASSERT_TRUE(test::waitUntil([&] { return !after->isReadOnly(); }));
                    QTest::keyClicks(after, QStringLiteral("yz"));
                    EXPECT_EQ(text(), PlainTextContent::of(after->document()));
                    EXPECT_EQ(text().size(), 6) << "the whole paste undone, the keys once";
                    continue;
                }
                EXPECT_EQ(text(), QStringLiteral("abcd")) << "the whole paste undone in one step";
                cutRight();

                undoOrRedo(field, false);
                if (typed == Typed::duringRedo)
                    QTest::keyClicks(field, QStringLiteral("yz"));
                ASSERT_TRUE(settled());
                if (typed == Typed::duringRedo) {
                    EXPECT_EQ(text(), QStringLiteral("a") + copied.text + QStringLiteral("yzd"))
                        << "the keys after the whole paste, at the caret it leaves";
                    cutRight();
                    continue;
                }
                EXPECT_EQ(text(), pasted) << "the whole paste redone in one step";
                cutRight();

                // One step each way, again.
                undoOrRedo(field, true);
                ASSERT_TRUE(settled());
                EXPECT_EQ(text(), QStringLiteral("abcd"));
                undoOrRedo(field, false);
                ASSERT_TRUE(settled());
                EXPECT_EQ(text(), pasted);
                cutRight();
            }
        }
    }
}

// A shortcut pressed while a large text goes in acts once, after the text
// is in: the window's own and the editor's Undo alike.
TEST(EditorPastes, AShortcutPressedWhileALargeTextGoesInActsOnceItIsIn)
{
    const QString large = manyLines(300'000);
    for (const EditorKind& kind : editors) {
        Editor editor = kind.make();
        auto* field = qobject_cast<QPlainTextEdit*>(editor.field);
        if (!field)
            continue;
        SCOPED_TRACE(kind.name);
        QAction save(QStringLiteral("Save"));
        save.setShortcut(QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_F12));
        save.setShortcutContext(Qt::WindowShortcut);
        field->window()->addAction(&save);
        // A window's shortcut acts in the active window.
        field->window()->show();
        QApplication::setActiveWindow(field->window());
        QList<qsizetype> savedAt;
        QObject::connect(&save, &QAction::triggered, [&] { savedAt << PlainTextContent::of(field->document()).size(); });
        typeAndPasteOverBc(field, large);
        QTest::keyClick(field, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        const QString whole = QStringLiteral("a") + large + QStringLiteral("d");
        ASSERT_TRUE(test::waitUntil([&] { return !savedAt.isEmpty() && !field->isReadOnly() && PlainTextContent::of(field->document()) == QStringLiteral("abcd"); }))
            << PlainTextContent::of(field->document()).size();
        ASSERT_EQ(savedAt.size(), 1) << "pressed once, acts once";
        EXPECT_EQ(savedAt.first(), whole.size()) << "the shortcut acts on the text whole";
        field->window()->removeAction(&save);
    }
}

// A read-only editor pastes nothing by any path.
TEST(EditorPastes, AReadOnlyEditorPastesNothing)
{
    FakePasteboard pasteboard;
    const quorvane::test::WatchedClipboardInstalled installed(pasteboard);
    pasteboard.simulateCopy(copyOf(watched));
    for (const EditorKind& kind : editors) {
        SCOPED_TRACE(kind.name);
        Editor editor = kind.make();
        if (auto* line = qobject_cast<QLineEdit*>(editor.field))
            line->setReadOnly(true);
        else
            qobject_cast<QPlainTextEdit*>(editor.field)->setReadOnly(true);
        editor.field->show();
        QTest::keyClick(editor.field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor.field, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(textOf(editor.field), QString());
    }
}

} // namespace
