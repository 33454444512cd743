#pragma once

#include "ui/EditorKeyHold.h"

class QPlainTextEdit;
class QTextCursor;

namespace quorvane {

// Undoing an edit of megabytes at once holds the windows as long as making
// it did. So a large edit is made as a run of bounded edits, each its own
// undo step to the document, marked at both ends; undoing its last (Ctrl+Z,
// the menu's Undo) walks back through the others, one per turn of the event
// loop, and redoing its first walks on through the rest. To the user it is
// one step each way. Meanwhile the editor is held (see EditorKeyHold): the
// keys typed land after the walk.
class LargeUndoStep : public EditorKeyHold {
    Q_OBJECT
public:
    // Marks the edit just begun on `cursor` (inside its edit block, before
    // any change) as the first of a large step, or as its last. A mark
    // after the edit's changes would have Qt's redo put the caret at the
    // end of the paragraph the edit ended in.
    static void markFirst(QPlainTextEdit* editor, QTextCursor& cursor);
    static void markLast(QPlainTextEdit* editor, QTextCursor& cursor);
    // A walk through a large step is under way in the editor.
    static bool isUnderWay(const QPlainTextEdit* editor);

private:
    class Mark;
    enum class Direction { back, on };
    LargeUndoStep(QPlainTextEdit* editor, Direction direction);
    // A mark's end was undone or redone: the walk starts there, or ends.
    static void reached(QPlainTextEdit* editor, bool first, Direction direction);
    void step();
    void finish();

    Direction m_direction;
    bool m_ended = false;
};

} // namespace quorvane
