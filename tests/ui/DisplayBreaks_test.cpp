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
             // The pasted line is cut; only its ends join the lines it lands in.
             EXPECT_LE(DisplayBreaks::longestBlock(e.document()), 2 * kLongest);
         },
         text.left(cut + 3) + pasted + text.mid(cut + 3)},
        {"Backspace at a cut takes the cut, not a character", cut,
         [](CutLinesTextEdit& e) {
             // From the end of the line before the cut to the start of the one after it.
             e.moveCursor(QTextCursor::NextCharacter);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         text},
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
