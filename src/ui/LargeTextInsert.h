#pragma once

#include "ui/BackgroundPlainText.h"
#include "ui/EditorKeyHold.h"

#include <QList>
#include <QString>
#include <QTextCursor>

#include <vector>

class QPlainTextEdit;

namespace quorvane {

// Puts a pasted or dropped text of megabytes in at an editor's caret, over
// its selection, without holding the windows for a time that grows with
// it. Where its lines need display cuts is worked out on a worker; the
// text then goes into the editor's own document a part per turn of the
// event loop, so that the document, its watchers and its undo history stay
// the editor's. The parts make one large undo step (see LargeUndoStep):
// undone and redone whole, a part per turn too. Meanwhile the editor is
// held (see EditorKeyHold): the keys typed into it are typed after the
// text, in order. The caret ends after the text.
class LargeTextInsert : public EditorKeyHold {
    Q_OBJECT
public:
    // Texts up to this many code units go in at once, as a text set whole
    // does.
    static constexpr qsizetype atOnceLimit = BackgroundPlainText::atOnceLimit;
    // What goes in on one turn, in code units.
    static constexpr qsizetype partLength = 16 * 1024;

    // Starts inserting `text` into `editor`; an insertion under way there
    // goes on first and this one follows it.
    static void start(QPlainTextEdit* editor, const QString& text);
    // A text is on its way into the editor, or out of it or back in by an
    // undo or redo; false already as the editor tells of the last part.
    static bool isUnderWay(const QPlainTextEdit* editor);

private:
    explicit LargeTextInsert(QPlainTextEdit* editor);
    static LargeTextInsert* of(const QPlainTextEdit* editor);
    void prepareNext();
    void begin(const QList<qsizetype>& cuts);
    void insertPart();
    // Lets the editor go and types the keys held, after the text.
    void finish();

    // The texts still to go in, the first one going in now.
    std::vector<QString> m_queue;
    // Where the text going in now has display cuts, its cursor, how far it
    // is in, and the next of its cuts.
    QList<qsizetype> m_cuts;
    QTextCursor m_cursor;
    qsizetype m_at = 0;
    qsizetype m_nextCut = 0;
};

} // namespace quorvane
