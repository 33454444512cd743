#include "ui/CutLinesTextEdit.h"

#include "ui/DisplayBreaks.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace quorvane {

CutLinesTextEdit::CutLinesTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void CutLinesTextEdit::setCutText(const QString& text)
{
    if (DisplayBreaks::cutsIn(text).isEmpty()) {
        setPlainText(text);
        return;
    }
    DisplayBreaks::fill(document(), text);
    moveCursor(QTextCursor::Start);
}

void CutLinesTextEdit::keyPressEvent(QKeyEvent* event)
{
    const bool lineFeed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (lineFeed && !isReadOnly() && DisplayBreaks::hasCuts(document())
        && !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        QTextCursor cursor = textCursor();
        DisplayBreaks::insertLineFeed(cursor);
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CutLinesTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    if (!DisplayBreaks::hasCuts(document()) && DisplayBreaks::cutsIn(text).isEmpty()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    DisplayBreaks::insert(cursor, text);
    setTextCursor(cursor);
    ensureCursorVisible();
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
