#pragma once

#include <QPlainTextEdit>

#include <algorithm>

namespace quorvane {

// A plain-text editor that may show a text with display-only cuts in its
// long lines (see DisplayBreaks): a line feed typed or pasted into it is a
// real one wherever it lands, pasted text has its own long lines cut, and
// what is copied or dragged out of it is the text without the cuts. Keys
// act on the text as if it had no cuts: Backspace and Delete at a cut take
// the character beyond it, a word deleted across a cut goes whole, and the
// arrows cross a cut in one step. Whatever replaces, deletes or cuts out
// a selection (a key, the menu's Cut or Delete, an input method) leaves
// the text, the caret and what undo and redo bring back as QPlainTextEdit
// would, and where the text it joins would pass the limit it leaves a cut
// in its place. For a text without long lines it behaves as QPlainTextEdit
// does.
//
// A paste of another program's copy, by key or by the menu, takes its
// plain text from the clipboard watch (see WatchedClipboard) rather than
// from Qt, which would hold the GUI thread while the owner sends it.
class CutLinesTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CutLinesTextEdit(QWidget* parent = nullptr);

    // Puts `text` in at once, its long lines cut; as setPlainText() when
    // it has none.
    void setCutText(const QString& text);

    // Where a text put in whole (setCutText, BackgroundPlainText) is cut:
    // DisplayBreaks::longestShownLine unless set. A read-only view that
    // does not wrap may cut shorter, so that the lines in view, each laid
    // out whole, cost about what they show.
    qsizetype longestShownLine() const { return m_longestShownLine; }
    // Never below a few dozen: a cut looks back for a blank to cut after.
    void setLongestShownLine(qsizetype longest) { m_longestShownLine = std::max<qsizetype>(longest, 64); }

protected:
    // Inserts `text` at the caret (over the selection) as pasted: its line
    // feeds real, its long lines cut; as insertPlainText() where neither it
    // nor the document has a long line. A long text goes in over a few
    // turns of the event loop (see LargeTextInsert), still as one undo
    // step, the keys typed meanwhile after it.
    void insertCutText(const QString& text);

    // What a paste or a drop brings, as QPlainTextEdit's
    // insertFromMimeData() takes it; editors that take it otherwise
    // override this. A paste of another program's copy arrives here as the
    // text the clipboard watch read.
    virtual void insertArriving(const QMimeData* source);

    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) final;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Does what the key does to the text where QPlainTextEdit would act on
    // a cut as on a character, or join paragraphs past the limit; false
    // when the key is left to QPlainTextEdit.
    bool editAcrossCuts(QKeyEvent* event);
    // Takes the selection out as Cut (copying it first) or Delete does.
    void removeSelection(bool copyFirst);

    qsizetype m_longestShownLine;
};

} // namespace quorvane
