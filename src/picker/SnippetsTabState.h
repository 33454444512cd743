#pragma once

#include "store/BoardAccentColor.h"

#include <QObject>
#include <QUuid>
#include <optional>

namespace quorvane {

class ClipboardManager;

// The snippets tab's own gestures: the inline add form under its rows and
// the reordering of the library by dragging a row.
class SnippetsTabState : public QObject {
    Q_OBJECT
public:
    explicit SnippetsTabState(ClipboardManager& manager, QObject* parent = nullptr);

    bool isAddingSnippetInline() const { return m_addingSnippetInline; }
    void setAddingSnippetInline(bool adding);
    void addSnippetInline(const QString& title, const QString& content);
    void setSnippetColor(const QUuid& snippetId, const std::optional<BoardAccentColor>& color);

    void beginSnippetDrag(const QUuid& snippetId);
    void snippetDragEntered(const QUuid& snippetId);
    void dropSnippet();
    void endSnippetDrag();
    std::optional<QUuid> draggedSnippetId() const { return m_draggedSnippet; }

Q_SIGNALS:
    void addingSnippetInlineChanged(bool adding);
    void rowsChanged();

private:
    ClipboardManager& m_manager;
    bool m_addingSnippetInline = false;
    std::optional<QUuid> m_draggedSnippet;
};

} // namespace quorvane
