#include "ui/LargeUndoStep.h"

#include <QAbstractUndoItem>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace quorvane {

// Sits in the document's undo history at one end of a large step; the
// document calls it as it undoes or redoes the edit it is part of.
class LargeUndoStep::Mark : public QAbstractUndoItem {
public:
    Mark(QPlainTextEdit* editor, bool first)
        : m_editor(editor)
        , m_first(first)
    {
    }
    void undo() override
    {
        if (m_editor)
            LargeUndoStep::reached(m_editor, m_first, Direction::back);
    }
    void redo() override
    {
        if (m_editor)
            LargeUndoStep::reached(m_editor, m_first, Direction::on);
    }

private:
    QPointer<QPlainTextEdit> m_editor;
    bool m_first;
};

namespace {

LargeUndoStep* walkOf(const QPlainTextEdit* editor)
{
    return editor->findChild<LargeUndoStep*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void LargeUndoStep::markFirst(QPlainTextEdit* editor, QTextCursor& cursor)
{
    cursor.document()->appendUndoItem(new Mark(editor, true));
}

void LargeUndoStep::markLast(QPlainTextEdit* editor, QTextCursor& cursor)
{
    cursor.document()->appendUndoItem(new Mark(editor, false));
}

bool LargeUndoStep::isUnderWay(const QPlainTextEdit* editor) { return walkOf(editor) != nullptr; }

LargeUndoStep::LargeUndoStep(QPlainTextEdit* editor, Direction direction)
    : EditorKeyHold(editor)
    , m_direction(direction)
{
}

void LargeUndoStep::reached(QPlainTextEdit* editor, bool first, Direction direction)
{
    // Undone from its last edit back to its first, redone from the first on.
    const bool startsWalk = first == (direction == Direction::on);
    LargeUndoStep* walk = walkOf(editor);
    if (startsWalk) {
        if (walk)
            return;
        // Held at once: whoever looks at the editor as the undo returns
        // sees it busy.
        walk = new LargeUndoStep(editor, direction);
        QMetaObject::invokeMethod(walk, &LargeUndoStep::step, Qt::QueuedConnection);
    } else if (walk && walk->m_direction == direction) {
        walk->m_ended = true;
    }
}

void LargeUndoStep::step()
{
    QPlainTextEdit* target = editor();
    if (!target) {
        finish();
        return;
    }
    QTextDocument* document = target->document();
    const bool back = m_direction == Direction::back;
    // A document put in meanwhile (or a history cleared) ends the walk.
    if (m_ended || !(back ? document->isUndoAvailable() : document->isRedoAvailable())) {
        finish();
        return;
    }
    const int before = document->availableUndoSteps();
    // As the editor's own Undo: the caret ends where the edit was.
    if (back)
        target->undo();
    else
        target->redo();
    if (m_ended || document->availableUndoSteps() == before) {
        finish();
        return;
    }
    // The next part after the input and painting due.
    QMetaObject::invokeMethod(this, &LargeUndoStep::step, Qt::QueuedConnection);
}

void LargeUndoStep::finish()
{
    release();
    typeHeldKeys();
}

} // namespace quorvane
