// Long lines are cut for display only: whatever is typed, pasted, undone or
// copied, the text read back is the text given plus the user's own edits,
// never a cut.
#include "ui/CutLinesTextEdit.h"
#include "ui/DisplayBreaks.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/PlainTextContent.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <vector>

using namespace quorvane;

namespace {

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

constexpr qsizetype kLongest = DisplayBreaks::longestShownLine;


// A line of `n` characters without a blank: the worst a cut can meet.
QString word(qsizetype n)
{
    QString text;
    text.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        text.append(QChar(char16_t(u'a' + i % 26)));
    return text;
}

TEST(DisplayBreaks, OnlyLinesLongerThanTheLimitAreCut)
{
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        QString text;
        QList<qsizetype> cuts;
    };
    const Case cases[] = {
        {"empty", QString(), {}},
        {"a line at the limit", word(kLongest), {}},
        {"many short lines", (word(80) + QLatin1Char('\n')).repeated(500), {}},
        {"one over the limit", word(kLongest + 1), {kLongest}},
        {"a blank near the end is preferred", word(kLongest - 50) + QLatin1Char(' ') + word(100), {kLongest - 49}},
        {"a comma near the end is preferred", word(kLongest - 10) + QLatin1Char(',') + word(100), {kLongest - 9}},
        {"a blank far back is not", QLatin1Char(' ') + word(kLongest + 10), {kLongest}},
        {"a surrogate pair stays whole", word(kLongest - 1) + emoji + word(10), {kLongest - 1}},
        {"a letter keeps its marks", word(kLongest - 1) + QStringLiteral("e\u0301\u0323") + word(10), {kLongest - 1}},
        {"a flag stays whole", word(kLongest - 3) + QStringLiteral("\U0001F1EB\U0001F1F7") + word(10), {kLongest - 3}},
        {"each long line on its own", word(5) + QLatin1Char('\n') + word(2 * kLongest + 1), {6 + kLongest, 6 + 2 * kLongest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayBreaks::cutsIn(c.text), c.cuts);
    }
}

// The texts the editors meet; each read back as it was given.
QList<std::pair<const char*, QString>> shapes()
{
    return {
        {"ordinary", QStringLiteral("first\nsecond\u00a0line\n\n")},
        {"one long word", word(3 * kLongest + 17)},
        {"long lines among short ones", word(40) + QLatin1Char('\n') + word(kLongest * 2) + QStringLiteral("\n\ntail")},
        {"line ends of every kind, long lines between", word(kLongest + 5) + QStringLiteral("\r\n") + word(kLongest + 5) + QLatin1Char('\r')
                                        + word(kLongest + 5) + QChar(QChar::LineSeparator) + word(10)},
        {"ends on a cut", word(kLongest * 2)},
    };
}

TEST(DisplayBreaks, ATextShownCutReadsBackExactlyAndHoldsNoLongParagraph)
{
    for (const auto& [name, text] : shapes()) {
        SCOPED_TRACE(name);
        CutLinesTextEdit editor;
        editor.setCutText(text);
        // A CR LF is one break in any plain-text editor, cut or not.
        QPlainTextEdit uncut;
        uncut.setPlainText(text);
        EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), PlainTextContent::of(uncut.document())));
        EXPECT_LE(DisplayBreaks::longestBlock(editor.document()), kLongest);
        EXPECT_FALSE(editor.document()->isModified());
        EXPECT_TRUE(sameText(PlainTextContent::asPlainText(editor.document()), uncut.toPlainText()));
    }
}

// Puts the caret `at` characters into the text (cuts not counted).
void caretAt(CutLinesTextEdit& editor, qsizetype at)
{
    QTextCursor cursor(editor.document());
    qsizetype left = at;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0 && !DisplayBreaks::continuesLine(block))
            --left; // the line feed before it
        if (left <= block.length() - 1) {
            cursor.setPosition(block.position() + int(left));
            break;
        }
        left -= block.length() - 1;
    }
    editor.setTextCursor(cursor);
}

TEST(DisplayBreaks, EditsAcrossCutsChangeOnlyWhatTheUserChanged)
{
    const QString text = word(3 * kLongest + 17);
    const qsizetype cut = DisplayBreaks::cutsIn(text).first();
    const QString pasted = QStringLiteral("x\ny") + word(kLongest + 3);
    struct Case {
        const char* name;
        qsizetype caret;
        std::function<void(CutLinesTextEdit&)> edit;
        QString expected;
    };
    const Case cases[] = {
        {"a key typed", 5, [](CutLinesTextEdit& e) { QTest::keyClick(&e, Qt::Key_Q); },
         text.left(5) + QLatin1Char('q') + text.mid(5)},
        {"Return inside a continued line", cut + 3, [](CutLinesTextEdit& e) { QTest::keyClick(&e, Qt::Key_Return); },
         text.left(cut + 3) + QLatin1Char('\n') + text.mid(cut + 3)},
        {"Return at a cut", cut, [](CutLinesTextEdit& e) { QTest::keyClick(&e, Qt::Key_Return); },
         text.left(cut) + QLatin1Char('\n') + text.mid(cut)},
        {"Shift+Return inside a continued line", cut + 3,
         [](CutLinesTextEdit& e) {
             LineFeedOnShiftReturn::install(&e);
             QTest::keyClick(&e, Qt::Key_Return, Qt::ShiftModifier);
         },
         text.left(cut + 3) + QLatin1Char('\n') + text.mid(cut + 3)},
        {"a paste with line feeds and a long line", cut + 3,
         [pasted](CutLinesTextEdit& e) {
             QApplication::clipboard()->setText(pasted);
             e.paste();
             // The pasted line is cut, and so are the lines its ends join.
             EXPECT_LE(DisplayBreaks::longestBlock(e.document()), kLongest);
         },
         text.left(cut + 3) + pasted + text.mid(cut + 3)},
        {"Backspace at a cut takes the character before it, not the cut", cut,
         [](CutLinesTextEdit& e) {
             // From the end of the line before the cut to the start of the one after it.
             e.moveCursor(QTextCursor::NextCharacter);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         text.left(cut - 1) + text.mid(cut)},
        {"a selection across a cut deleted", cut - 2,
         [](CutLinesTextEdit& e) {
             QTextCursor cursor = e.textCursor();
             cursor.setPosition(cursor.position() + 5, QTextCursor::KeepAnchor);
             e.setTextCursor(cursor);
             QTest::keyClick(&e, Qt::Key_Delete);
         },
         text.left(cut - 2) + text.mid(cut + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutLinesTextEdit editor;
        editor.setCutText(text);
        caretAt(editor, c.caret);
        c.edit(editor);
        EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), c.expected));
        // Undone, the text and its cuts are back as they were; redone, the edit.
        editor.undo();
        EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), text));
        EXPECT_LE(DisplayBreaks::longestBlock(editor.document()), kLongest);
        editor.redo();
        EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), c.expected));
    }
}

// The place in the document `at` characters into the text: where a cut
// stands there, on its far side when `afterCut`.
int positionOf(const QTextDocument* document, qsizetype at, bool afterCut)
{
    qsizetype left = at;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0 && !DisplayBreaks::continuesLine(block))
            --left;
        const bool cutFollows = DisplayBreaks::continuesLine(block.next());
        if (left < block.length() - 1 || (left == block.length() - 1 && !(afterCut && cutFollows)))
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

void click(QPlainTextEdit& editor, QKeySequence::StandardKey key)
{
    const QKeyCombination combination = QKeySequence(key)[0];
    QTest::keyClick(&editor, combination.key(), combination.keyboardModifiers());
}

// Every key at a cut does to the text what it does to the same text in a
// QPlainTextEdit without cuts, leaves the caret where that one leaves it,
// joins no paragraph past the limit, and is undone back to the text given.
TEST(DisplayBreaks, KeysAtACutDoWhatTheyDoToTheUncutText)
{
    const QString emoji = QStringLiteral("\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    // Words: each cut falls after a blank.
    QString words;
    while (words.size() < 2 * kLongest + kLongest / 2)
        words += QStringLiteral("lorem ipsum dolor ");
    // A word of 400 letters across the limit: the cut falls inside it.
    QString midWord;
    while (midWord.size() < kLongest - 300)
        midWord += QStringLiteral("ab ");
    midWord += word(400) + QStringLiteral(" cd ef");
    // A character of two units before the cut, one of two code points after it.
    const QString wide = word(kLongest - 2) + emoji + accented + word(50);
    const QString text = QStringLiteral("intro\n") + words + QLatin1Char('\n') + midWord + QLatin1Char('\n') + wide
                         + QStringLiteral("\ntail");
    const QList<qsizetype> cuts = DisplayBreaks::cutsIn(text);
    ASSERT_EQ(cuts.size(), 4);
    const qsizetype wordsCut = cuts.at(0);
    const qsizetype midWordCut = cuts.at(2);
    const qsizetype wideCut = cuts.at(3);
    ASSERT_EQ(text.at(wordsCut - 1), u' ');
    ASSERT_TRUE(text.at(midWordCut - 1).isLetter() && text.at(midWordCut).isLetter());
    ASSERT_EQ(text.mid(wideCut - 2, 4), emoji + accented);
    const qsizetype midWordStart = text.indexOf(midWord);
    const qsizetype wordsEnd = midWordStart - 1;

    using Keys = std::function<void(QPlainTextEdit&)>;
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
        return Keys([=](QPlainTextEdit& e) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(&e, key, modifiers);
        });
    };
    const auto then = [](Keys first, Keys second) {
        return Keys([=](QPlainTextEdit& e) {
            first(e);
            second(e);
        });
    };
    const Keys typeX = [](QPlainTextEdit& e) { QTest::keyClicks(&e, QStringLiteral("x")); };
    const Keys wordBack = [](QPlainTextEdit& e) { click(e, QKeySequence::DeleteStartOfWord); };
    const Keys wordOn = [](QPlainTextEdit& e) { click(e, QKeySequence::DeleteEndOfWord); };
    const Keys lineEnd = [](QPlainTextEdit& e) { click(e, QKeySequence::DeleteEndOfLine); };
    const Keys cutOut = [](QPlainTextEdit& e) { click(e, QKeySequence::Cut); };
    const auto paste = [](const QString& pasted) {
        return Keys([pasted](QPlainTextEdit& e) {
            QApplication::clipboard()->setText(pasted);
            click(e, QKeySequence::Paste);
        });
    };
    struct Case {
        const char* name;
        qsizetype caret;
        bool afterCut;
        // The selection's other end, so many characters on.
        qsizetype select;
        Keys keys;
        // The keys make one edit, which one undo takes back.
        bool oneEdit = true;
    };
    std::vector<Case> cases = {
        {"Backspace after a cut", wordsCut, true, 0, press(Qt::Key_Backspace)},
        {"Backspace before a cut", wordsCut, false, 0, press(Qt::Key_Backspace)},
        {"Backspace three times after a cut", wordsCut, true, 0, press(Qt::Key_Backspace, Qt::NoModifier, 3), false},
        {"Backspace after a cut behind a surrogate pair", wideCut, true, 0, press(Qt::Key_Backspace)},
        {"Delete before a cut", wordsCut, false, 0, press(Qt::Key_Delete)},
        {"Delete after a cut", wordsCut, true, 0, press(Qt::Key_Delete)},
        {"Delete before a cut ahead of an accented letter", wideCut, false, 0, press(Qt::Key_Delete)},
        {"Ctrl+Backspace after a cut", wordsCut, true, 0, wordBack},
        {"Ctrl+Backspace after a cut inside a word", midWordCut, true, 0, wordBack},
        {"Ctrl+Backspace a little past a cut inside a word", midWordCut + 5, false, 0, wordBack},
        {"Ctrl+Delete before a cut", wordsCut, false, 0, wordOn},
        {"Ctrl+Delete before a cut inside a word", midWordCut, false, 0, wordOn},
        {"Ctrl+Delete a little before a cut inside a word", midWordCut - 5, false, 0, wordOn},
        {"Left after a cut", wordsCut, true, 0, then(press(Qt::Key_Left), typeX)},
        {"Right before a cut", wordsCut, false, 0, then(press(Qt::Key_Right), typeX)},
        {"Right onto a cut and on", wordsCut - 1, false, 0, then(press(Qt::Key_Right, Qt::NoModifier, 2), typeX)},
        {"Shift+Left across a cut, then Delete", wordsCut + 1, false, 0,
         then(press(Qt::Key_Left, Qt::ShiftModifier, 2), press(Qt::Key_Delete))},
        {"typing before a cut", wordsCut, false, 0, typeX},
        {"typing after a cut", midWordCut, true, 0, typeX},
        {"a selection across a cut, Backspace", wordsCut - 3, false, 6, press(Qt::Key_Backspace)},
        {"a selection across a cut, typed over", midWordCut + 3, false, -6, typeX},
        {"a selection across a cut, cut out", midWordCut - 3, false, 6, cutOut},
        {"all between two cuts selected, deleted", wordsCut, false, cuts.at(1) - wordsCut, press(Qt::Key_Delete)},
        {"Backspace at the start of a line after a long one", midWordStart, false, 0, press(Qt::Key_Backspace)},
        {"Delete at the end of a long line", wordsEnd, false, 0, press(Qt::Key_Delete)},
        {"a selection across a line end, typed over", wordsEnd - 100, false, 200, typeX},
        // A paragraph typed past the limit, where a paste would join it,
        // is left as it is rather than cut away from an empty one.
        {"a line feed pasted after a paragraph typed past the limit", midWordCut, false, 0,
         then(typeX, paste(QStringLiteral("\nab"))), false},
        {"a line feed pasted before a paragraph typed past the limit", wideCut - int(kLongest) + 2, false, 0,
         then(then(press(Qt::Key_X, Qt::NoModifier, 3), press(Qt::Key_Left, Qt::NoModifier, 3)), paste(QStringLiteral("ab\n"))),
         false},
    };
    // A key of the desktop's bindings (Ctrl+K on X11): not every platform
    // the tests run on has one.
    if (!QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty())
        cases.push_back({"deleting to the line's end across cuts", midWordCut - 5, false, 0, lineEnd});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPlainTextEdit plain;
        plain.setPlainText(text);
        QTextCursor uncut(plain.document());
        uncut.setPosition(int(c.caret));
        uncut.setPosition(int(c.caret + c.select), QTextCursor::KeepAnchor);
        plain.setTextCursor(uncut);
        c.keys(plain);

        CutLinesTextEdit editor;
        editor.setCutText(text);
        QTextCursor cursor(editor.document());
        cursor.setPosition(positionOf(editor.document(), c.caret, c.afterCut));
        if (c.select != 0) {
            // Both ends on the selection's side of a cut.
            cursor.setPosition(positionOf(editor.document(), c.caret, c.select > 0));
            cursor.setPosition(positionOf(editor.document(), c.caret + c.select, c.select < 0),
                               QTextCursor::KeepAnchor);
        }
        editor.setTextCursor(cursor);
        c.keys(editor);

        EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), PlainTextContent::of(plain.document())));
        EXPECT_EQ(textOffsetOf(editor.document(), editor.textCursor().position()), plain.textCursor().position());
        EXPECT_EQ(editor.document()->isModified(), plain.document()->isModified());
        // A character typed may stand on a paragraph as long as the limit.
        EXPECT_LE(DisplayBreaks::longestBlock(editor.document()), kLongest + 1);
        // An empty paragraph at a cut would show a line break the text lacks.
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            if (DisplayBreaks::continuesLine(block)) {
                EXPECT_TRUE(block.length() > 1 && block.previous().length() > 1) << "at " << block.position();
            }
        }
        // One edit is undone and redone as in the plain editor, the caret
        // left where that one leaves it.
        if (c.oneEdit) {
            const QString edited = PlainTextContent::of(plain.document());
            click(plain, QKeySequence::Undo);
            click(editor, QKeySequence::Undo);
            EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), text));
            EXPECT_EQ(textOffsetOf(editor.document(), editor.textCursor().position()), plain.textCursor().position())
                << "undone";
            click(plain, QKeySequence::Redo);
            click(editor, QKeySequence::Redo);
            EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), edited));
            EXPECT_EQ(textOffsetOf(editor.document(), editor.textCursor().position()), plain.textCursor().position())
                << "redone";
        }
        while (editor.document()->isUndoAvailable())
            editor.undo();
        EXPECT_TRUE(sameText(PlainTextContent::of(editor.document()), text));
        EXPECT_LE(DisplayBreaks::longestBlock(editor.document()), kLongest);
    }
}

TEST(DisplayBreaks, WhatIsCopiedOutHasNoCuts)
{
    const QString text = word(40) + QLatin1Char('\n') + word(2 * kLongest + 5);
    CutLinesTextEdit editor;
    editor.setCutText(text);
    editor.selectAll();
    editor.copy();
    EXPECT_TRUE(sameText(QApplication::clipboard()->text(), text));

    QTextCursor part = editor.textCursor();
    part.setPosition(30);
    part.setPosition(41 + int(kLongest) + 10, QTextCursor::KeepAnchor);
    editor.setTextCursor(part);
    editor.copy();
    EXPECT_TRUE(sameText(QApplication::clipboard()->text(), text.mid(30, 41 + kLongest + 10 - 1 - 30)));
}

TEST(DisplayBreaks, AnOrdinaryEditorIsLeftAsItWas)
{
    // Without a long line nothing is cut and Return, paste and copy are
    // QPlainTextEdit's own.
    CutLinesTextEdit editor;
    editor.setCutText(QStringLiteral("one\ntwo"));
    EXPECT_FALSE(DisplayBreaks::hasCuts(editor.document()));
    editor.moveCursor(QTextCursor::End);
    QTest::keyClick(&editor, Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("three\nfour"));
    editor.paste();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_EQ(editor.document()->blockCount(), 4);
}

} // namespace
