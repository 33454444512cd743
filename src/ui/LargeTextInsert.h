#pragma once

#include "ui/BackgroundPlainText.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

#include <memory>
#include <vector>

class QKeyEvent;
class QPlainTextEdit;

namespace quorvane {

// Puts a pasted or dropped text of megabytes in at an editor's caret, over
// its selection, without holding the windows for a time that grows with
// it. Where its lines need display cuts is worked out on a worker; the
// text then goes into the editor's own document a part per turn of the
// event loop, every part joined to the first as one undo step, so that
// the document, its watchers and its undo history stay the editor's.
// Meanwhile the editor takes no paste or drop, and the keys typed into it
// are held, to be typed after the text, in order. The caret ends after the
// text.
class LargeTextInsert : public QObject {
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
    // A text is on its way into the editor; false already as the editor
    // tells of the last part.
    static bool isUnderWay(const QPlainTextEdit* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LargeTextInsert(QPlainTextEdit* editor);
    static LargeTextInsert* of(const QPlainTextEdit* editor);
    void prepareNext();
    void begin(const QList<qsizetype>& cuts);
    void insertPart();
    // The editor is its own again: editable, no keys held.
    void release();
    // Types the keys held, after the text.
    void finish();

    QPointer<QPlainTextEdit> m_editor;
    bool m_wasReadOnly = false;
    // The texts still to go in, the first one going in now.
    std::vector<QString> m_queue;
    // Where the text going in now has display cuts, its cursor, how far it
    // is in, the next of its cuts, and the block its first part went into.
    QList<qsizetype> m_cuts;
    QTextCursor m_cursor;
    qsizetype m_at = 0;
    qsizetype m_nextCut = 0;
    int m_firstBlock = 0;
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
};

} // namespace quorvane
