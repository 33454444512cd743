#pragma once

#include "boards/PasteSplit.h"
#include "ui/PlainTextContent.h"

#include <QPlainTextEdit>

namespace quorvane {

// The multi-line editor of the board's text dialogs. It tints the parts of
// its text that will become separate items under the split mode, in bands
// of two alternating colours, recomputed after every change. Text arriving
// in it (set, pasted or dropped) has its line ends made line feeds, so the
// bands and the items always agree. Text files dropped or pasted in bring
// their text, read as the panel reads a text file dropped on it; other
// files are refused here and left to the panel, which takes them as items.
class HighlightedTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit HighlightedTextEditor(QWidget* parent = nullptr);

    // Replaces the text, keeping the caret where it was when that still lies
    // inside the new text, else at its end.
    void setText(const QString& text);
    QString text() const { return PlainTextContent::of(document()); }

    void setSplitMode(PasteSplitMode mode);
    PasteSplitMode splitMode() const { return m_mode; }

    // The tinted ranges with their band index (0 even, 1 odd), as drawn.
    struct Band {
        PasteSplit::Range range;
        int parity = 0;
    };
    QList<Band> bands() const { return m_bands; }
    static QColor bandColor(int parity);

Q_SIGNALS:
    // The user changed the text (not setText()).
    void textEdited(const QString& text);
    void focusChanged(bool focused);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyHighlights();
    void insertFileTexts(QTextCursor at, const QStringList& paths);
    void applyLook();

    PasteSplitMode m_mode = PasteSplitMode::single;
    QList<Band> m_bands;
    bool m_settingText = false;
};

} // namespace quorvane
