/*
 * A line edit that pastes the text the clipboard watch has already read, and falls back to
 * QLineEdit's own paste when there is none. The paste key and the context menu's Paste both go
 * through pasteWatched(), whose result says whether the paste is dealt with. The menu is built
 * here so that its Paste entry takes this path and is enabled by canPaste(). Edits made here are
 * set apart in the undo history by separateUndoSteps().
 */
#include "ui/WatchedPasteLineEdit.h"

#include "ui/WatchedClipboard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyleHints>

#include <functional>

namespace quorvane {

namespace {

// Ctrl+Shift+Insert pastes the selection, which no watch reads.
bool pastesClipboard(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Paste)
           && !(event->key() == Qt::Key_Insert && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
}

} // namespace

WatchedPasteLineEdit::WatchedPasteLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

WatchedPasteLineEdit::WatchedPasteLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
}

void WatchedPasteLineEdit::keyPressEvent(QKeyEvent* event)
{
    // pasteWatched() must stay last: it changes the text, so it may run only once the key is known
    // to be a paste into an editable field.
    if (!isReadOnly() && pastesClipboard(event) && pasteWatched()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void WatchedPasteLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    // popup() returns while the menu is still open, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* WatchedPasteLineEdit::createContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool showsKeys = QGuiApplication::styleHints()->showShortcutsInContextMenus();
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, const char* icon, bool enabled,
                         std::function<void()> act) {
        QString label = text;
        // The key is only shown, as text after a tab; the action gets no shortcut of its own, and
        // key presses still go through keyPressEvent().
        if (showsKeys && key != QKeySequence::UnknownKey)
            label += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label);
        action->setEnabled(enabled);
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon));
        if (!themed.isNull())
            action->setIcon(themed);
        connect(action, &QAction::triggered, this, std::move(act));
    };
    const bool editable = !isReadOnly();
    // A field that masks its text must not give it away through Cut or Copy.
    const bool copies = hasSelectedText() && echoMode() == QLineEdit::Normal;
    if (editable) {
        add(QLineEdit::tr("&Undo"), QKeySequence::Undo, "edit-undo", isUndoAvailable(), [this] { undo(); });
        add(QLineEdit::tr("&Redo"), QKeySequence::Redo, "edit-redo", isRedoAvailable(), [this] { redo(); });
        menu->addSeparator();
        add(QLineEdit::tr("Cu&t"), QKeySequence::Cut, "edit-cut", copies, [this] { cut(); });
    }
    add(QLineEdit::tr("&Copy"), QKeySequence::Copy, "edit-copy", copies, [this] { copy(); });
    if (editable) {
        add(QLineEdit::tr("&Paste"), QKeySequence::Paste, "edit-paste", canPaste(), [this] { pasteClipboard(); });
        add(QLineEdit::tr("Delete"), QKeySequence::UnknownKey, "edit-delete", hasSelectedText(), [this] {
            del();
            separateUndoSteps();
        });
    }
    menu->addSeparator();
    add(QLineEdit::tr("Select All"), QKeySequence::SelectAll, "edit-select-all",
        !text().isEmpty() && selectedText().size() != text().size(), [this] { selectAll(); });
    return menu;
}

void WatchedPasteLineEdit::pasteClipboard()
{
    // paste() runs only on false; after true it would insert a second time.
    if (!isReadOnly() && !pasteWatched())
        paste();
}

bool WatchedPasteLineEdit::pasteWatched()
{
    const std::optional<QString> pasted = WatchedClipboard::text();
    if (!pasted)
        return false;
    // Nothing would change, yet the paste counts as dealt with, so Qt's clipboard is not read.
    // With a selection, the empty text goes on to insert() and removes what is selected.
    if (pasted->isEmpty() && !hasSelectedText())
        return true;
    // Ended before and after, the paste is a step of its own: type "ab", paste "cd", type "e", and
    // undo first takes back only the "e".
    separateUndoSteps();
    insert(*pasted);
    separateUndoSteps();
    return true;
}

bool WatchedPasteLineEdit::canPaste() const
{
    // An answer from the watch is final: an empty text disables Paste without asking Qt's
    // clipboard.
    if (const std::optional<QString> watched = WatchedClipboard::text())
        return !watched->isEmpty();
    // Which formats it offers, not the text itself.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return offered && offered->hasText();
}

void WatchedPasteLineEdit::separateUndoSteps()
{
    // QLineEdit ends a step when the caret moves: a move there and back
    // leaves the caret and the selection as they were.
    const int length = int(text().size());
    // An empty field has no second position for the caret to move to.
    if (length == 0)
        return;
    // Caret, length and start are all read before the move, because setCursorPosition() drops the
    // selection.
    const int caret = cursorPosition();
    const int selected = int(selectedText().size());
    const int start = hasSelectedText() ? selectionStart() : caret;
    // Listeners would otherwise hear of caret and selection changes that are undone at once.
    const QSignalBlocker quiet(this);
    // The text is not empty, so a neighbouring position exists: from 0 the caret goes to 1, from 5
    // to 4.
    setCursorPosition(caret > 0 ? caret - 1 : caret + 1);
    // setSelection() leaves the caret at the end it runs to, so the direction matters. With "ell"
    // selected in "hello" and the caret at 1, setSelection(4, -3) brings it back to 1; with the
    // caret at 4, setSelection(1, 3) does.
    if (selected == 0)
        setCursorPosition(caret);
    else if (caret == start)
        setSelection(start + selected, -selected);
    else
        setSelection(start, selected);
}

} // namespace quorvane
