#pragma once

#include "ui/PlainTextContent.h"

#include "ui/CutLinesTextEdit.h"

namespace quorvane {

// The field that edits a text item in place, in its row: one line high at
// first, growing with its lines as they show (wrapped ones too) up to 20.
// Return or Ctrl+Return saves, Shift+Return starts a new line, Escape
// cancels; the row decides what
// leaving the field means. Text put into it has its line ends made line
// feeds.
class BoardInlineEditor : public CutLinesTextEdit {
    Q_OBJECT
public:
    static constexpr int maxLines = 20;

    explicit BoardInlineEditor(QWidget* parent = nullptr);
    ~BoardInlineEditor() override;

    // A large text comes in a moment later; meanwhile isLoading() and the
    // field shows its beginning, read only.
    void setDraft(const QString& text);
    QString draft() const { return PlainTextContent::of(document()); }
    bool isLoading() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void submitted();
    void cancelled();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertArriving(const QMimeData* source) override;

private:
    void applyLook();
    // The text's lines as they wrap in the field (up to maxLines), and
    // their height.
    struct Measure {
        int lines;
        int height;
    };
    Measure measure() const;
    void fitHeight();
};

} // namespace quorvane
