#pragma once

#include "settings/SettingsServices.h"
#include "settings/SnippetEditorState.h"
#include "settings/WindowedRows.h"
#include "ui/CutLinesTextEdit.h"

#include <QUuid>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

class BlankTextWatch;
class PillButton;
class SettingsToggleRow;
class ThemedLabel;
class SnippetListView;

// Snippets outside the picker: how many there are, the two snippet
// settings, and the list with its inline editor for adding, editing,
// deleting and reordering them.
class SnippetsTab : public QWidget {
    Q_OBJECT
public:
    explicit SnippetsTab(const SettingsServices& services, QWidget* parent = nullptr);

    const SnippetEditorState& editor() const { return m_editor; }
    ThemedLabel* countLabel() const { return m_count; }
    SettingsToggleRow* mostUsedFirstRow() const { return m_mostUsedFirst; }
    SettingsToggleRow* suggestRow() const { return m_suggest; }
    QWidget* editorCard() const { return m_editorCard; }
    ThemedLabel* editorTitle() const { return m_editorTitle; }
    ThemedLabel* editorNotice() const { return m_editorNotice; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* contentField() const { return m_content; }
    PillButton* confirmButton() const { return m_confirm; }
    PillButton* cancelButton() const { return m_cancel; }
    QWidget* emptyState() const { return m_empty; }
    SnippetListView* list() const { return m_list; }
    PillButton* addButton() const { return m_add; }

    // The row buttons.
    void editSnippet(const QUuid& id);
    void deleteSnippet(const QUuid& id);
    // A finished drag: the snippet at `from` moves before the one at
    // `destination` (the count: to the end).
    void moveSnippet(int from, int destination);

private:
    void beginAdding();
    void cancel();
    void confirm();
    void showEditor();
    void showSnippets();

    SettingsServices m_services;
    SnippetEditorState m_editor;
    ThemedLabel* m_count;
    SettingsToggleRow* m_mostUsedFirst;
    SettingsToggleRow* m_suggest;
    QWidget* m_editorCard;
    ThemedLabel* m_editorTitle;
    ThemedLabel* m_editorNotice;
    QLineEdit* m_name;
    CutLinesTextEdit* m_content;
    PillButton* m_cancel;
    PillButton* m_confirm;
    QWidget* m_empty;
    SnippetListView* m_list;
    PillButton* m_add;
    BlankTextWatch* m_contentBlank = nullptr;
    // The load of the editor's content that the content field shows.
    int m_shownContentLoad = -1;
    bool m_loadingEditor = false;
};

// The snippet rows, reordered by dragging a row by its handle. A library
// of thousands costs what its rows in view cost, and a change what it
// changed.
class SnippetListView : public WindowedRows {
    Q_OBJECT
public:
    explicit SnippetListView(QWidget* parent = nullptr);

    // Rows of snippets that read as they did stay (moved to their new
    // place); only the snippets that came, went or changed make or lose a
    // row.
    void setSnippets(const QList<PinnedSnippet>& snippets, const std::optional<QUuid>& highlighted);
    int rowCount() const { return count(); }
    // The row of the snippet at `index`, when it is made.
    QWidget* row(int index) const { return rowAt(index); }
    // Where a drop at `pos` puts the dragged row: before the row under the
    // pointer's upper half, after it in its lower half.
    int dropDestination(const QPoint& pos) const;

    static QString mimeType() { return QStringLiteral("application/x-quorvane-snippet-row"); }

Q_SIGNALS:
    void editRequested(const QUuid& id);
    void deleteRequested(const QUuid& id);
    void moveRequested(int from, int destination);

protected:
    QWidget* makeRow(int position) override;
    void rowMoved(QWidget* row, int position) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<PinnedSnippet> m_shown; // the snippets the rows show, in order
    std::optional<QUuid> m_highlighted;
    int m_dropIndicator = -1;
};

} // namespace quorvane
