#pragma once

#include "boards/BoardItemFilter.h"
#include "store/BoardAccentColor.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

class BoardSession;
class BoardStore;

// What the board panel shows and what the user has typed or chosen in it:
// the open dialog, the search, the selection with its bulk delete, the
// title rename and the file-drop highlight. One lives as long as one
// showing of the panel; the next showing starts from a fresh one. The
// rules are here so that they are checked without a window; the views
// only draw this state and call into it. Main thread only.
class BoardPanelState : public QObject {
    Q_OBJECT
public:
    // At most one dialog shows: the first of these whose state is set.
    enum class Dialog { none, save, edit, open, closeConfirm, openConfirm, addText, labelEditor, moveOrCopy };

    explicit BoardPanelState(BoardSession& session, BoardStore* library = nullptr, QObject* parent = nullptr);

    BoardSession& session() const { return m_session; }

    // --- Dialogs ------------------------------------------------------------
    struct DialogFlags {
        bool save = false;
        std::optional<QUuid> editingItemId;
        bool open = false;
        bool closeConfirm = false;
        bool openConfirm = false;
        bool addText = false;
        std::optional<QUuid> editingLabelItemId;
        bool moveOrCopy = false;
    };
    const DialogFlags& dialogs() const { return m_dialogs; }
    void setDialogs(const DialogFlags& flags);
    Dialog currentDialog() const;
    static Dialog dialogFor(const DialogFlags& flags);

    // --- Derived ------------------------------------------------------------
    // Closing or opening another board would lose work: a never-saved
    // board with items, or a saved board with unsaved changes.
    bool hasUnsavedItems() const;
    // The loaded board's colour, when it is still in the library and has one.
    std::optional<BoardAccentColor> loadedAccentColor() const;
    // "New board" while nothing is named or added, else the board's name,
    // "Untitled" for an unsaved board that was never named.
    QString titleText() const;
    // What a screen reader hears as the panel comes up without the
    // keyboard: "Board “Launch” open, 3 items. Alt+Tab reaches it."
    QString openedNotice() const;
    // After the name: "• edited" while a saved board has unsaved changes,
    // "• unsaved" always for a board that was never saved, else nothing.
    QString titleMark() const;
    bool titleIsButton() const;
    QString titleToolTip() const;
    bool canSave() const;
    bool canOpen() const;
    QString saveToolTip() const;

    // --- Search ---------------------------------------------------------------
    QString itemSearchText() const { return m_searchText; }
    void setItemSearchText(const QString& text);
    // The board positions of the items the search shows (every item for
    // an empty one). Walks the whole board: the panel's list keeps its own
    // answer and follows changes without it.
    QList<int> filteredItems() const;
    bool shouldShowItemSearch() const;

    // --- Selection ------------------------------------------------------------
    const QSet<QUuid>& selectedItemIDs() const { return m_selection; }
    bool isMultiSelectMode() const { return !m_selection.isEmpty(); }
    bool isSelected(const QUuid& id) const { return m_selection.contains(id); }
    void toggleSelection(const QUuid& id);
    void deselectAll();
    bool isConfirmingBulkDelete() const { return m_confirmingBulkDelete; }
    void requestBulkDelete();
    void cancelBulkDelete();
    // Removes the selected items from the board (marking it changed),
    // empties the selection and returns how many went.
    int confirmBulkDelete();

    // The bar's texts for a selection of `count` items.
    static QString selectedText(int count);      // "2 selected"
    static QString deleteButtonText(int count);  // "Delete 2 items"
    static QString deleteQuestion(int count);    // "Delete 2 items?"
    static QString confirmButtonText(int count); // "Delete 2"

    // --- Title rename ---------------------------------------------------------
    bool isEditingTitle() const { return m_editingTitle; }
    QString editingTitleText() const { return m_editingTitleText; }
    void beginTitleRename();
    void setEditingTitleText(const QString& text) { m_editingTitleText = text; }
    // Renames the board (or names a new one) when the trimmed text is new
    // and not empty; returns the notice to show for a saved board: the new
    // name, or the save failure when the library refused it.
    std::optional<QString> commitTitleRename();
    void cancelTitleRename();

    // --- Drops ----------------------------------------------------------------
    bool isFileDropTargeted() const { return m_fileDropTargeted; }
    void setFileDropTargeted(bool targeted);

Q_SIGNALS:
    void dialogChanged();
    void searchChanged();
    void selectionChanged();
    void bulkDeleteConfirmingChanged();
    void titleEditingChanged();
    void fileDropTargetedChanged();
    // The session's items or its board changed; derived values may differ.
    void boardChanged();

private:
    void setSelection(QSet<QUuid> selection);
    void pruneSelection();

    BoardSession& m_session;
    QPointer<BoardStore> m_library;
    DialogFlags m_dialogs;
    QString m_searchText;
    QSet<QUuid> m_selection;
    bool m_confirmingBulkDelete = false;
    bool m_editingTitle = false;
    QString m_editingTitleText;
    bool m_fileDropTargeted = false;
};

} // namespace quorvane
