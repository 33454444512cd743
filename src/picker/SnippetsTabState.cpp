/*
 * Keeps the snippet tab's passing state, the open add form and the snippet being dragged, and
 * passes lasting changes to the ClipboardManager. A drag reorders the library while it moves: each
 * row it enters triggers a move at once, so dropping or ending it only forgets the dragged id.
 */
#include "picker/SnippetsTabState.h"

#include "store/ClipboardManager.h"

namespace quorvane {

SnippetsTabState::SnippetsTabState(ClipboardManager& manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{
}

// --- The inline add form ------------------------------------------------------

void SnippetsTabState::setAddingSnippetInline(bool adding)
{
    if (m_addingSnippetInline == adding)
        return;
    // Stored before the signals, so that a slot asking for the state gets the new one.
    m_addingSnippetInline = adding;
    Q_EMIT addingSnippetInlineChanged(adding);
    Q_EMIT rowsChanged();
}

void SnippetsTabState::addSnippetInline(const QString& title, const QString& content)
{
    m_manager.addSnippet(title, content, std::nullopt);
    setAddingSnippetInline(false);
}

void SnippetsTabState::setSnippetColor(const QUuid& snippetId, const std::optional<BoardAccentColor>& color)
{
    m_manager.setSnippetColor(snippetId, color);
}

// --- Reordering snippets by drag -----------------------------------------------

void SnippetsTabState::beginSnippetDrag(const QUuid& snippetId)
{
    // An order by usage cannot be set by hand: with no dragged id, the rows entered later are
    // ignored.
    if (m_manager.settings().sortSnippetsByUsage)
        m_draggedSnippet.reset();
    else
        m_draggedSnippet = snippetId;
}

void SnippetsTabState::snippetDragEntered(const QUuid& snippetId)
{
    if (!m_draggedSnippet || *m_draggedSnippet == snippetId)
        return;
    // Places in the whole library, whatever the search shows.
    const QList<PinnedSnippet>& library = m_manager.pinnedItems();
    const auto at = [&](const QUuid& id) {
        for (int i = 0; i < library.size(); ++i)
            if (library.at(i).id == id)
                return i;
        // Either snippet may have left the library during the drag; then nothing moves.
        return -1;
    };
    // With A B C D, dragging A onto C gives 0 and 2, so the target is the gap at 3 and the result
    // B C A D. Dragging D onto B gives 3 and 1, and the target stays 1: A D B C.
    const int from = at(*m_draggedSnippet);
    const int to = at(snippetId);
    if (from < 0 || to < 0)
        return;
    // The dragged snippet lands where the entered one was; those between
    // move one place towards the gap.
    m_manager.moveSnippets({from}, to > from ? to + 1 : to);
}

void SnippetsTabState::dropSnippet()
{
    m_draggedSnippet.reset();
}

void SnippetsTabState::endSnippetDrag()
{
    m_draggedSnippet.reset();
}

} // namespace quorvane
