#pragma once

#include "ui/CutLinesTextEdit.h"

#include <QPointer>

namespace quorvane {

class BlankTextWatch;

// The multi-line text editor of the editor cards: plain text on a softly
// rounded inset, with room around the text. It grows with its text between
// a least and a greatest height and scrolls beyond that. Return inserts a
// line break; what the other keys do is the card's business.
class DialogTextEditor : public CutLinesTextEdit {
    Q_OBJECT
public:
    DialogTextEditor(qreal fontSize, int padding, int minimumHeight, int maximumHeight, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The editor's text; a long one is laid out on a worker first (the
    // editor is empty and read-only meanwhile), and textShown() tells when
    // it is in.
    void setText(const QString& text);
    bool isLoadingText() const;
    // Nothing but blanks and line breaks; cheap enough for every keystroke
    // whatever the length of the text.
    bool isBlank() const;

Q_SIGNALS:
    void textShown();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight() const;
    void watchDocument();

    int m_minimumHeight;
    int m_maximumHeight;
    int m_lastHint = -1;
    // On the document shown; a long text brings a document of its own.
    mutable QPointer<BlankTextWatch> m_blank;
};

} // namespace quorvane
