#pragma once

#include <QPlainTextEdit>

namespace quorvane {

// A plain-text editor that may show a text with display-only cuts in its
// long lines (see DisplayBreaks): a line feed typed or pasted into it is a
// real one wherever it lands, pasted text has its own long lines cut, and
// what is copied or dragged out of it is the text without the cuts. For a
// text without long lines it behaves as QPlainTextEdit does.
class CutLinesTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CutLinesTextEdit(QWidget* parent = nullptr);

    // Puts `text` in at once, its long lines cut; as setPlainText() when
    // it has none.
    void setCutText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
};

} // namespace quorvane
