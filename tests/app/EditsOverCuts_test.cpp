// Every editor that shows its long lines cut for display edits over a
// selection as a plain QPlainTextEdit does, whatever the cuts: each edit,
// over each kind of selection, in each shape of text, leaves the text (read
// back as the editor hands it on) and the caret where the same keys leave
// them in a plain editor holding the same text with the same selection, and
// so do its undo and its redo. Whatever an edit leaves, the cuts stay mere
// display cuts: none starts the text, no paragraph at a cut is empty, and
// none is longer than a display line.
#include "../settings/SettingsFixture.h"

#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "picker/ContentEditorDialog.h"
#include "picker/DialogTextEditor.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "platform/fake/FakeMailComposer.h"
#include "report/BugReportForm.h"
#include "settings/SnippetsTab.h"
#include "ui/BackgroundPlainText.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/DisplayBreaks.h"
#include "ui/LargeTextInsert.h"
#include "ui/PlainTextContent.h"
#include "ui/PlainTextDocuments.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::test;

namespace {

constexpr qsizetype kLongest = DisplayBreaks::longestShownLine;

// Where two texts of many kilobytes part, rather than their first characters.
::testing::AssertionResult sameText(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    return ::testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                         << ", first difference at " << at << ": "
                                         << actual.mid(at, 8).toStdString() << " | " << expected.mid(at, 8).toStdString();
}

// A minified JSON list of records on one line, `size` characters long.
QString jsonLine(qsizetype size)
{
    QString text = QStringLiteral("[");
    text.reserve(size);
    for (int i = 0; text.size() < size - 80; ++i)
        text += QStringLiteral("{\"id\":%1,\"name\":\"record %1\",\"tags\":[\"red\",\"blue\"]},").arg(i);
    text += QStringLiteral("{\"note\":\"");
    text += QString(size - text.size() - 3, QLatin1Char('x'));
    return text + QStringLiteral("\"}]");
}

QString prose(int lines, int first)
{
    QString text;
    for (int line = first; line < first + lines; ++line)
        text += QStringLiteral("line %1 of a copied log, with words to wrap\n").arg(line);
    return text;
}

// The document's place `at` characters into the text; where a cut stands
// there, on its far side when `farSide`.
struct Place {
    qsizetype at = 0;
    bool farSide = false;
};

int positionOf(const QTextDocument* document, Place place)
{
    qsizetype left = place.at;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0 && !DisplayBreaks::continuesLine(block))
            --left;
        const bool cutFollows = DisplayBreaks::continuesLine(block.next());
        if (left < block.length() - 1 || (left == block.length() - 1 && !(place.farSide && cutFollows)))
            return block.position() + int(left);
        left -= block.length() - 1;
    }
    return document->characterCount() - 1;
}

// How many characters of the text lie before a place in the document.
qsizetype textOffsetOf(const QTextDocument* document, int position)
{
    return DisplayBreaks::text(document, 0, position).size();
}

struct Selection {
    std::string name;
    Place anchor;
    Place position;
    bool all = false; // by Ctrl+A
};

// The selections that meet cuts in every way, in a text whose cuts and
// lines these are.
std::vector<Selection> selectionsIn(const QString& text)
{
    const QList<qsizetype> cuts = DisplayBreaks::cutsIn(text);
    const qsizetype cut = cuts.first();
    const qsizetype end = text.size();
    // The line of the first cut, and that line's cuts.
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), cut) + 1;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), cut);
    QList<qsizetype> lineCuts;
    for (const qsizetype each : cuts)
        if (lineEnd < 0 || each < lineEnd)
            lineCuts.append(each);
    // The paragraphs that start and end the text (a trailing line feed
    // aside), and where the second starts.
    const qsizetype firstBreak = std::min(cut, text.indexOf(QLatin1Char('\n')) < 0 ? end : text.indexOf(QLatin1Char('\n')));
    const Place second = firstBreak == cut ? Place{cut, true} : Place{firstBreak + 1};
    const qsizetype content = text.endsWith(QLatin1Char('\n')) ? end - 1 : end;
    const qsizetype lastLine = text.lastIndexOf(QLatin1Char('\n'), content - 1) + 1;
    const Place last = cuts.last() > lastLine ? Place{cuts.last(), true} : Place{lastLine};

    std::vector<Selection> selections = {
        {"all, by Ctrl+A", {}, {}, true},
        {"across a cut", {cut - 5}, {cut + 5}},
        {"across a cut, made backwards", {cut + 5}, {cut - 5}},
        {"from a cut, on its near side", {cut}, {cut + 20}},
        {"from a cut, on its far side", {cut, true}, {cut + 20}},
        {"to a cut, on its near side", {cut - 20}, {cut}},
        {"to a cut, on its far side", {cut - 20}, {cut, true}},
        {"the first paragraph", {0}, {firstBreak}},
        {"from the start into the second paragraph", {0}, {second.at + 3}},
        {"the last paragraph", last, {end}},
        {"from the paragraph before the last to the end", {last.at - 3}, {end}},
    };
    if (lineCuts.size() >= 2) {
        selections.push_back({"across several cuts", {cut - 5}, {lineCuts.at(std::min<qsizetype>(3, lineCuts.size() - 1)) + 5}});
        selections.push_back({"a paragraph between two cuts", {cut, true}, {lineCuts.at(1)}});
    }
    if (lineEnd >= 0) {
        selections.push_back({"from a cut's far side into the next line", {lineCuts.last(), true}, {lineEnd + 3}});
        selections.push_back({"from a continued paragraph to the next line's start", {lineCuts.last() + 5}, {lineEnd + 1}});
    }
    if (lineStart > 0)
        selections.push_back({"from the start of a cut line across a cut", {lineStart}, {cut + 5}});
    if (lineStart >= 2 && text.at(lineStart - 2) == QLatin1Char('\n'))
        selections.push_back({"from an empty line across a cut", {lineStart - 1}, {cut + 5}});
    return selections;
}

void press(QWidget* field, QKeySequence::StandardKey key)
{
    const QKeyCombination combination = QKeySequence::keyBindings(key).first()[0];
    QTest::keyClick(field, combination.key(), combination.keyboardModifiers());
}

// The editor's context menu (as the Menu key opens it), an entry chosen.
void chooseFromMenu(QWidget* field, const QString& entry)
{
    QContextMenuEvent opened(QContextMenuEvent::Keyboard, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(field, &opened);
    QMenu* menu = nullptr;
    for (QMenu* each : field->findChildren<QMenu*>())
        if (each->isVisible())
            menu = each;
    ASSERT_NE(menu, nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == entry)
            chosen = action;
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(chosen->isEnabled());
    chosen->trigger();
    menu->close();
}

struct Edit {
    const char* name;
    std::function<void(QPlainTextEdit*)> apply;
};

std::vector<Edit> edits()
{
    // Pasted texts with a line feed at both ends; the long one goes in
    // over a few turns of the event loop, its own long line cut.
    const QString shortPaste = QStringLiteral("\npasted\n");
    const QString longPaste = QLatin1Char('\n') + jsonLine(LargeTextInsert::atOnceLimit + 5000) + QLatin1Char('\n');
    const auto pasting = [](const QString& text) {
        return [text](QPlainTextEdit* field) {
            QApplication::clipboard()->setText(text);
            press(field, QKeySequence::Paste);
        };
    };
    std::vector<Edit> all = {
        {"a letter typed over it", [](QPlainTextEdit* field) { QTest::keyClick(field, Qt::Key_Q); }},
        {"Backspace", [](QPlainTextEdit* field) { QTest::keyClick(field, Qt::Key_Backspace); }},
        {"Delete", [](QPlainTextEdit* field) { QTest::keyClick(field, Qt::Key_Delete); }},
        {"the word before deleted", [](QPlainTextEdit* field) { press(field, QKeySequence::DeleteStartOfWord); }},
        {"the word after deleted", [](QPlainTextEdit* field) { press(field, QKeySequence::DeleteEndOfWord); }},
        {"Ctrl+X", [](QPlainTextEdit* field) { press(field, QKeySequence::Cut); }},
        {"a short text pasted", pasting(shortPaste)},
        {"a long text pasted", pasting(longPaste)},
        {"the menu's Cut", [](QPlainTextEdit* field) { chooseFromMenu(field, QStringLiteral("edit-cut")); }},
        {"the menu's Delete", [](QPlainTextEdit* field) { chooseFromMenu(field, QStringLiteral("edit-delete")); }},
        {"a letter an input method typed over it",
         [](QPlainTextEdit* field) {
             QInputMethodEvent typed;
             typed.setCommitString(QStringLiteral("\u00e9"));
             QApplication::sendEvent(field, &typed);
         }},
    };
    // A key of the desktop's bindings (Ctrl+K on X11): not every platform
    // the tests run on has one.
    if (!QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty())
        all.push_back({"deleting to the line's end", [](QPlainTextEdit* field) { press(field, QKeySequence::DeleteEndOfLine); }});
    return all;
}

// What an edit leaves in the plain editor: its text and caret, what it
// copied, and the caret after its undo and after its redo.
struct Outcome {
    QString text;
    qsizetype caret = 0;
    QString copied;
    qsizetype undoneCaret = 0;
    qsizetype redoneCaret = 0;
};

void select(QPlainTextEdit* field, const Selection& selection)
{
    if (selection.all) {
        press(field, QKeySequence::SelectAll);
        return;
    }
    QTextCursor cursor(field->document());
    cursor.setPosition(positionOf(field->document(), selection.anchor));
    cursor.setPosition(positionOf(field->document(), selection.position), QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}

// The cuts are still no more than display cuts.
::testing::AssertionResult onlyDisplayCuts(const QTextDocument* document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A character typed may stand on a paragraph as long as the limit.
        if (block.length() - 1 > kLongest + 1)
            return ::testing::AssertionFailure() << "a paragraph of " << block.length() - 1 << " at " << block.position();
        if (!DisplayBreaks::continuesLine(block))
            continue;
        if (!block.previous().isValid())
            return ::testing::AssertionFailure() << "the first paragraph continues a line";
        if (block.length() == 1 || block.previous().length() == 1)
            return ::testing::AssertionFailure() << "an empty paragraph at the cut at " << block.position();
    }
    return ::testing::AssertionSuccess();
}

// An editor with display cuts, as its window holds it.
struct CutEditor {
    const char* name;
    std::shared_ptr<QWidget> host;
    QPlainTextEdit* field = nullptr;
    // Puts a text in as the editor is given one.
    std::function<void(const QString&)> fill;
    // The text as the editor hands it on.
    std::function<QString()> text;
};

bool busy(QPlainTextEdit* field)
{
    if (auto* highlighted = qobject_cast<HighlightedTextEditor*>(field); highlighted && highlighted->isLoading())
        return true;
    return field->isReadOnly() || BackgroundPlainText::isLoading(field) || PlainTextDocuments::isLoading(*field)
           || LargeTextInsert::isUnderWay(field);
}

// The editor is its own again: a long text goes in, and is undone and
// redone, a part per turn of the event loop.
bool settled(QPlainTextEdit* field)
{
    return waitUntil([field] { return !busy(field); });
}

class EditsOverCuts : public SettingsFixture {
protected:
    std::vector<CutEditor> cutEditors()
    {
        const auto plainRead = [](QPlainTextEdit* field) { return [field] { return PlainTextContent::of(field->document()); }; };
        const auto setCut = [](QPlainTextEdit* field) {
            return [field](const QString& text) { static_cast<CutLinesTextEdit*>(field)->setCutText(text); };
        };
        std::vector<CutEditor> editors;
        {
            auto dialog = std::make_shared<AddTextDialog>(AddTextDialog::Services{});
            AddTextDialog* d = dialog.get();
            editors.push_back({"Add Text (and Edit Item)", dialog, d->editor(), [d](const QString& text) { d->setText(text); },
                               [d] { return d->text(); }});
        }
        {
            auto editor = std::make_shared<BoardInlineEditor>();
            BoardInlineEditor* e = editor.get();
            editors.push_back({"a board item's inline editor", editor, e, [e](const QString& text) { e->setDraft(text); },
                               [e] { return e->draft(); }});
        }
        {
            auto card = std::make_shared<ContentEditorDialog>(QString());
            ContentEditorDialog* c = card.get();
            editors.push_back({"the Edit card", card, c->editor(), [c](const QString& text) { c->editor()->setText(text); },
                               [c] { return c->draft(); }});
        }
        {
            auto form = std::make_shared<InlineSnippetAddForm>();
            QPlainTextEdit* field = form->contentEditor();
            editors.push_back({"the picker's snippet form", form, field, setCut(field), plainRead(field)});
        }
        {
            QPlainTextEdit* field = showWindow(SettingsTab::snippets).snippetsTab()->contentField();
            editors.push_back({"Settings, Snippets", nullptr, field, setCut(field), plainRead(field)});
        }
        {
            BugReportForm::Services services;
            services.mail = &mail;
            auto form = std::make_shared<BugReportForm>(services, [] {});
            QPlainTextEdit* field = form->descriptionEdit();
            editors.push_back({"the report form", form, field, setCut(field),
                               [field] { return PlainTextContent::asPlainText(field->document()); }});
        }
        return editors;
    }

    FakeMailComposer mail;
};

TEST_F(EditsOverCuts, EveryEditOverAnySelectionDoesWhatItDoesInAPlainEditor)
{
    struct Shape {
        const char* name;
        QString text;
    };
    const Shape shapes[] = {
        {"one line of 17,671 characters", jsonLine(17'671)},
        {"one line of 1 MB", jsonLine(1'000'000)},
        {"many lines", prose(40, 0) + QLatin1Char('\n') + jsonLine(35'000) + QLatin1Char('\n') + prose(30, 40)
                           + jsonLine(12'000) + QLatin1Char('\n') + prose(20, 70)},
        {"a text ending in a cut line", prose(30, 0) + jsonLine(21'000)},
    };
    // What the clipboard holds before each edit: a cut replaces it.
    const QString before = QStringLiteral("copied before");
    const std::vector<Edit> allEdits = edits();
    std::vector<CutEditor> editors = cutEditors();
    for (const Shape& shape : shapes) {
        const QString& text = shape.text;
        SCOPED_TRACE(shape.name);
        // Unwrapped: wrapping a line of megabytes adds to what a key costs
        // it, and changes no edit.
        QPlainTextEdit plain;
        plain.setLineWrapMode(QPlainTextEdit::NoWrap);
        plain.setPlainText(text);
        for (CutEditor& editor : editors) {
            editor.fill(text);
            ASSERT_TRUE(settled(editor.field)) << editor.name;
            ASSERT_TRUE(sameText(editor.text(), text)) << editor.name;
        }
        // An editor whose text went astray is given it again.
        std::vector<bool> spoilt(editors.size(), false);
        const std::vector<Selection> selections = selectionsIn(text);
        // The plain editor lays a line out whole at every key: the megabyte
        // line costs it about 0.7 s a key. There every edit is made over the
        // whole text, the selection the crash came with, and every editor
        // takes each. Elsewhere each edit over each selection is taken by
        // one editor in turn, so that in each text every editor takes every
        // edit and every selection.
        const bool huge = text.size() > 50 * kLongest;
        for (std::size_t selectionIndex = 0; selectionIndex < selections.size(); ++selectionIndex) {
            const Selection& selection = selections.at(selectionIndex);
            if (huge && !selection.all)
                continue;
            for (std::size_t editIndex = 0; editIndex < allEdits.size(); ++editIndex) {
                const Edit& edit = allEdits.at(editIndex);
                SCOPED_TRACE(selection.name + ", " + edit.name);
                Outcome expected;
                QApplication::clipboard()->setText(before);
                select(&plain, selection);
                edit.apply(&plain);
                expected.text = PlainTextContent::of(plain.document());
                expected.caret = plain.textCursor().position();
                expected.copied = QApplication::clipboard()->text();
                press(&plain, QKeySequence::Undo);
                ASSERT_TRUE(sameText(PlainTextContent::of(plain.document()), text));
                expected.undoneCaret = plain.textCursor().position();
                press(&plain, QKeySequence::Redo);
                expected.redoneCaret = plain.textCursor().position();
                press(&plain, QKeySequence::Undo);

                for (std::size_t index = 0; index < editors.size(); ++index) {
                    if (!huge && index != (selectionIndex + editIndex) % editors.size())
                        continue;
                    CutEditor& editor = editors.at(index);
                    QPlainTextEdit* field = editor.field;
                    SCOPED_TRACE(editor.name);
                    if (spoilt.at(index)) {
                        editor.fill(text);
                        ASSERT_TRUE(settled(field));
                        spoilt.at(index) = false;
                    }
                    const auto caret = [&] { return textOffsetOf(field->document(), field->textCursor().position()); };
                    // Each step as the plain editor took it; once one is
                    // not, the text is put back for the next edit.
                    const auto check = [&](const char* step, const QString& wanted, qsizetype wantedCaret) {
                        SCOPED_TRACE(step);
                        const ::testing::AssertionResult sameAsPlain = sameText(editor.text(), wanted);
                        const qsizetype at = caret();
                        const ::testing::AssertionResult cutsRight = onlyDisplayCuts(field->document());
                        EXPECT_TRUE(sameAsPlain);
                        EXPECT_EQ(at, wantedCaret);
                        EXPECT_TRUE(cutsRight);
                        const bool same = sameAsPlain && at == wantedCaret && cutsRight;
                        spoilt.at(index) = !same;
                        return same;
                    };
                    QApplication::clipboard()->setText(before);
                    select(field, selection);
                    edit.apply(field);
                    ASSERT_TRUE(settled(field));
                    if (!check("edited", expected.text, expected.caret))
                        continue;
                    EXPECT_TRUE(sameText(QApplication::clipboard()->text(), expected.copied));
                    press(field, QKeySequence::Undo);
                    ASSERT_TRUE(settled(field));
                    if (!check("undone", text, expected.undoneCaret))
                        continue;
                    press(field, QKeySequence::Redo);
                    ASSERT_TRUE(settled(field));
                    if (!check("redone", expected.text, expected.redoneCaret))
                        continue;
                    press(field, QKeySequence::Undo);
                    ASSERT_TRUE(settled(field));
                    spoilt.at(index) = editor.text() != text;
                }
                // The menus closed go.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}

} // namespace
