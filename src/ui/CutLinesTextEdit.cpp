#include "ui/CutLinesTextEdit.h"

#include "ui/DisplayBreaks.h"
#include "ui/LargeTextInsert.h"
#include "ui/WatchedClipboard.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace quorvane {

namespace {

// The keys that delete as QPlainTextEdit's own do, each with what it
// removes when nothing is selected.
enum class Deletion { previousChar, nextChar, previousWord, nextWord, endOfLine };

std::optional<Deletion> deletionOf(const QKeyEvent* event)
{
    // As the editor tells them: a plain Backspace first, then the bindings.
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        return Deletion::previousChar;
    if (event->matches(QKeySequence::Delete))
        return Deletion::nextChar;
    if (event->matches(QKeySequence::Backspace))
        return Deletion::previousChar;
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return Deletion::nextWord;
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return Deletion::previousWord;
    if (event->matches(QKeySequence::DeleteEndOfLine))
        return Deletion::endOfLine;
    return std::nullopt;
}

bool isTyping(const QKeyEvent* event)
{
    const QString text = event->text();
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t')
           && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// Where a word ends or starts, read over two neighbouring paragraphs
// joined as the text has them (the second continuing the first): from
// `at` within the joined text. Words are read no further than these two.
int wordEdge(const QTextBlock& first, const QTextBlock& second, int at, bool forward)
{
    QTextLayout joined(first.text() + second.text());
    joined.setTextOption(first.layout() ? first.layout()->textOption() : QTextOption());
    const int inJoined = forward ? joined.nextCursorPosition(at, QTextLayout::SkipWords)
                                 : joined.previousCursorPosition(at, QTextLayout::SkipWords);
    // A place where the two meet is taken on the side of the caret's
    // paragraph, so that a deletion that stops there leaves the cut alone.
    const int firstLength = first.length() - 1;
    if (inJoined < firstLength || (inJoined == firstLength && forward))
        return first.position() + inJoined;
    return second.position() + inJoined - firstLength;
}

// What a deleting key removes with nothing selected, selected on a copy of
// the caret: what QPlainTextEdit removes from the text without cuts. Empty
// where QPlainTextEdit's own deletion already does that (nothing crosses a
// paragraph's end).
QTextCursor deletionAt(const QTextCursor& caret, Deletion deletion)
{
    QTextCursor range = caret;
    const QTextBlock block = caret.block();
    const int inBlock = caret.positionInBlock();
    const int end = block.length() - 1;
    const bool continued = DisplayBreaks::continuesLine(block);
    const bool continues = DisplayBreaks::continuesLine(block.next());
    switch (deletion) {
    case Deletion::previousChar:
        if (inBlock > 0 || !block.previous().isValid())
            return {};
        if (!continued) {
            // The line feed before: the lines it joins may need cutting.
            range.setPosition(caret.position() - 1, QTextCursor::KeepAnchor);
            return range;
        }
        // The last character across the cut, a surrogate pair whole.
        range.movePosition(QTextCursor::PreviousCharacter);
        {
            const QString before = block.previous().text();
            const int width = before.size() >= 2 && before.back().isLowSurrogate()
                                      && before.at(before.size() - 2).isHighSurrogate()
                                  ? 2
                                  : 1;
            range.setPosition(range.position() - width, QTextCursor::KeepAnchor);
        }
        return range;
    case Deletion::nextChar:
        if (inBlock < end || !block.next().isValid())
            return {};
        if (!continues) {
            range.setPosition(caret.position() + 1, QTextCursor::KeepAnchor);
            return range;
        }
        // The first character across the cut, as the paragraph there tells it.
        range.setPosition(block.next().position());
        range.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        return range;
    case Deletion::previousWord: {
        QTextCursor own = caret;
        own.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        // Within the paragraph and short of its start: a word begins there.
        if (own.selectionStart() > block.position() || (inBlock > 0 && !continued))
            return {};
        if (inBlock == 0 && !continued)
            return own.hasSelection() ? own : QTextCursor();
        const QTextBlock previous = block.previous();
        range.setPosition(wordEdge(previous, block, previous.length() - 1 + inBlock, false),
                          QTextCursor::KeepAnchor);
        return range;
    }
    case Deletion::nextWord: {
        QTextCursor own = caret;
        own.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        if (own.selectionEnd() < block.position() + end || (inBlock < end && !continues))
            return {};
        if (inBlock == end && !continues)
            return own.hasSelection() ? own : QTextCursor();
        range.setPosition(wordEdge(block, block.next(), inBlock, true), QTextCursor::KeepAnchor);
        return range;
    }
    case Deletion::endOfLine:
        // Handled with a selection too: see toEndOfLine().
        return {};
    }
    return {};
}

// What the key deleting to the end of the line removes: as in
// QPlainTextEdit, from the selection's anchor (or the caret) to the end of
// the caret's line, which may lie several paragraphs on.
QTextCursor toEndOfLine(const QTextCursor& caret)
{
    QTextCursor range = caret;
    QTextBlock last = caret.block();
    while (DisplayBreaks::continuesLine(last.next()))
        last = last.next();
    range.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    return range;
}

// A caret on one side of a cut stands where one on the other side does.
bool acrossCut(const QTextDocument* document, int from, int to)
{
    const int later = std::max(from, to);
    if (std::abs(from - to) != 1)
        return false;
    const QTextBlock block = document->findBlock(later);
    return block.position() == later && DisplayBreaks::continuesLine(block);
}

} // namespace

CutLinesTextEdit::CutLinesTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_longestShownLine(DisplayBreaks::longestShownLine)
{
}

void CutLinesTextEdit::setCutText(const QString& text)
{
    if (DisplayBreaks::cutsIn(text, m_longestShownLine).isEmpty()) {
        setPlainText(text);
        return;
    }
    DisplayBreaks::fill(document(), text, m_longestShownLine);
    moveCursor(QTextCursor::Start);
}

void CutLinesTextEdit::insertCutText(const QString& text)
{
    if (text.size() > LargeTextInsert::atOnceLimit || LargeTextInsert::isUnderWay(this)) {
        LargeTextInsert::start(this, text);
        return;
    }
    if (!DisplayBreaks::hasCuts(document()) && DisplayBreaks::cutsIn(text).isEmpty()) {
        insertPlainText(text);
        ensureCursorVisible();
        return;
    }
    QTextCursor cursor = textCursor();
    DisplayBreaks::insert(cursor, text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool CutLinesTextEdit::editAcrossCuts(QKeyEvent* event)
{
    QTextCursor cursor = textCursor();
    const bool lineFeed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const std::optional<Deletion> deletion = deletionOf(event);
    if (lineFeed && !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        DisplayBreaks::insertLineFeed(cursor);
    } else if (deletion == Deletion::endOfLine) {
        QTextCursor range = toEndOfLine(cursor);
        if (!range.hasSelection())
            return false;
        DisplayBreaks::remove(range);
        cursor = range;
    } else if (cursor.hasSelection()) {
        // QPlainTextEdit would join the paragraphs on both sides however
        // long, or leave an empty one at a cut, and keep the place in the
        // text of the paragraph the selection ends in.
        if (event->matches(QKeySequence::Cut)) {
            removeSelection(true);
            return true;
        }
        if (deletion) {
            removeSelection(false);
            return true;
        }
        if (!isTyping(event))
            return false;
        DisplayBreaks::insert(cursor, event->text());
    } else if (deletion) {
        QTextCursor range = deletionAt(cursor, *deletion);
        if (range.isNull() || !range.hasSelection())
            return false;
        DisplayBreaks::remove(range);
        cursor = textCursor();
    } else {
        return false;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void CutLinesTextEdit::removeSelection(bool copyFirst)
{
    QTextCursor cursor = textCursor();
    if (isReadOnly() || !cursor.hasSelection())
        return;
    if (copyFirst)
        copy();
    DisplayBreaks::remove(cursor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CutLinesTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (!DisplayBreaks::hasCuts(document())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (!isReadOnly() && editAcrossCuts(event)) {
        event->accept();
        return;
    }
    const int before = textCursor().position();
    QPlainTextEdit::keyPressEvent(event);
    // A step from one side of a cut to the other moves nowhere in the text:
    // the key goes on one step further.
    const bool step = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if (step && acrossCut(document(), before, textCursor().position()))
        QPlainTextEdit::keyPressEvent(event);
}

void CutLinesTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (isReadOnly() || !DisplayBreaks::hasCuts(document())) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    // The menu QPlainTextEdit shows, its Cut and Delete taking the
    // selection as the keys do.
    QMenu* menu = createStandardContextMenu(event->pos());
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name != QLatin1String("edit-cut") && name != QLatin1String("edit-delete"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this,
                [this, copyFirst = name == QLatin1String("edit-cut")] { removeSelection(copyFirst); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CutLinesTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    QTextCursor cursor = textCursor();
    const bool typing = !event->commitString().isEmpty() || !event->preeditString().isEmpty()
                        || event->replacementLength() > 0;
    if (!typing || isReadOnly() || !cursor.hasSelection() || !DisplayBreaks::hasCuts(document())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // What an input method types over a selection replaces it as a key
    // typed over it does, in one undo step.
    DisplayBreaks::beginEdit(cursor);
    DisplayBreaks::remove(cursor);
    setTextCursor(cursor);
    QPlainTextEdit::inputMethodEvent(event);
    cursor.endEditBlock();
}

void CutLinesTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Every paste of the clipboard ends here, whether by key, by the menu
    // or by paste(); its text is asked of Qt only below.
    if (!isReadOnly() && WatchedClipboard::isClipboard(source)) {
        if (const std::optional<QString> text = WatchedClipboard::text()) {
            QMimeData watched;
            watched.setText(*text);
            insertArriving(&watched);
            return;
        }
    }
    insertArriving(source);
}

void CutLinesTextEdit::insertArriving(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertCutText(source->text());
}

QMimeData* CutLinesTextEdit::createMimeDataFromSelection() const
{
    if (!DisplayBreaks::hasCuts(document()))
        return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(DisplayBreaks::text(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

} // namespace quorvane
