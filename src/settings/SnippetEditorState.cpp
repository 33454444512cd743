/*
 * Holds the state of the snippet editor and carries out its save, without touching a widget. The
 * mode follows from two fields: an editing id wins, otherwise the adding flag tells adding from
 * closed. confirm() writes to the store and closes the editor, unless the edited snippet has gone;
 * then snippetsChanged() turns the edit into an add.
 */
#include "settings/SnippetEditorState.h"

#include "store/ClipboardManager.h"
#include "store/PerceivedText.h"
#include "store/PinnedSnippet.h"

#include <algorithm>

namespace quorvane {

namespace {

bool contains(const QList<PinnedSnippet>& snippets, const QUuid& id)
{
    return std::any_of(snippets.cbegin(), snippets.cend(), [&](const PinnedSnippet& s) { return s.id == id; });
}

} // namespace

SnippetEditorState::Mode SnippetEditorState::mode() const
{
    if (m_editingId)
        return Mode::editing;
    return m_adding ? Mode::adding : Mode::closed;
}

QString SnippetEditorState::deletedElsewhereNotice()
{
    return QStringLiteral("This snippet was deleted elsewhere. Add it to keep your text as a new snippet.");
}

QString SnippetEditorState::content() const
{
    // contentEdited() raises this flag only when there is a source. Lowering it after the read
    // lets later calls return the stored copy until the next edit.
    if (m_contentEdited) {
        m_content = m_contentSource();
        m_contentEdited = false;
    }
    return m_content;
}

void SnippetEditorState::setContent(const QString& content)
{
    m_content = content;
    // Drops an edit not yet read; otherwise content() would replace the new text with the
    // source's.
    m_contentEdited = false;
    ++m_contentLoads;
}

void SnippetEditorState::beginAdding()
{
    m_title.clear();
    setContent(QString());
    m_notice.clear();
    m_editingId.reset();
    m_adding = true;
}

void SnippetEditorState::beginEditing(const PinnedSnippet& snippet)
{
    m_title = snippet.title;
    setContent(snippet.content);
    m_notice.clear();
    m_adding = false;
    m_editingId = snippet.id;
}

void SnippetEditorState::cancel()
{
    m_adding = false;
    m_editingId.reset();
    m_notice.clear();
}

bool SnippetEditorState::canConfirm() const { return !content().trimmed().isEmpty(); }

SnippetEditorState::Outcome SnippetEditorState::confirm(ClipboardManager& store)
{
    const QString content = this->content().trimmed();
    if (!isOpen() || content.isEmpty())
        return Outcome::nothing;
    QString title = m_title.trimmed();
    if (title.isEmpty())
        title = PerceivedText::left(content, titleFromContentLength);
    if (m_editingId) {
        // The texts survive this branch, and confirming again adds them as a new snippet.
        if (!contains(store.pinnedItems(), *m_editingId)) {
            snippetsChanged(store.pinnedItems());
            return Outcome::keptAsNew;
        }
        store.updateSnippet(*m_editingId, title, content);
        cancel();
        return Outcome::updated;
    }
    store.addSnippet(title, content, std::nullopt);
    cancel();
    return Outcome::added;
}

void SnippetEditorState::snippetDeletedHere(const QUuid& id)
{
    // An empty m_editingId equals no id, so an editor that is adding or closed stays as it is.
    if (m_editingId == id) {
        m_editingId.reset();
        m_notice.clear();
    }
}

bool SnippetEditorState::snippetsChanged(const QList<PinnedSnippet>& snippets)
{
    if (!m_editingId || contains(snippets, *m_editingId))
        return false;
    m_editingId.reset();
    m_adding = true;
    m_notice = deletedElsewhereNotice();
    return true;
}

} // namespace quorvane
