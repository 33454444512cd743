#pragma once

#include <QLineEdit>

class QMenu;

namespace quorvane {

// A one-line field whose paste of another program's copy, by key or by its
// menu, takes the plain text the clipboard watch read (see
// WatchedClipboard) instead of Qt reading megabytes from the owner while
// the GUI thread waits. Qt's own menu reads the whole copy only to enable
// Paste, so the field builds the same menu itself.
class WatchedPasteLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit WatchedPasteLineEdit(QWidget* parent = nullptr);
    explicit WatchedPasteLineEdit(const QString& text, QWidget* parent = nullptr);

    // QLineEdit's menu, its Paste taken from the watch. The caller owns it.
    QMenu* createContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Pastes as QLineEdit's paste() does, the text from the watch when it
    // has one, else from Qt's clipboard.
    void pasteClipboard();
    bool pasteWatched();
    bool canPaste() const;
    // Ends the step of undo being made, as QLineEdit does around a paste.
    void separateUndoSteps();
};

} // namespace quorvane
