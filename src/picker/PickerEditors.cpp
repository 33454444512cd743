/*
 * Connects the picker's four editor dialogs to the store. An open method records what is being
 * edited and then has PickerDialogLayers show the editor; a save writes through ClipboardManager
 * and closes it. The snippet, content and label editors each keep their record in an optional, so
 * a save that arrives with no record writes nothing. The editor for a new snippet has no such
 * record and gets its text from m_saveSnippetContent. The one save that can leave its editor open
 * is that of a snippet deleted in the meantime.
 */
#include "picker/PickerEditors.h"

#include "picker/PickerActionFeedback.h"
#include "picker/PickerDialogLayers.h"
#include "store/ClipboardManager.h"
#include "store/PerceivedText.h"

#include <algorithm>

namespace quorvane {

PickerEditors::PickerEditors(ClipboardManager& manager, PickerDialogLayers& dialogs, PickerActionFeedback& feedback)
    : m_manager(manager)
    , m_dialogs(dialogs)
    , m_feedback(feedback)
{
}

QString PickerEditors::defaultSnippetTitle(const QString& content)
{
    // simplified() comes before the cut, so line breaks and runs of spaces do not use up the 50: "
    // a\n\n b " gives "a b".
    return PerceivedText::left(content.simplified(), 50);
}

void PickerEditors::openSaveSnippetEditor(const QString& content)
{
    // Set before openEditor(), so that saveSnippetContent() already returns the new text when the
    // editor comes up. Closing the editor does not clear it; the next opening overwrites it.
    m_saveSnippetContent = content;
    // Raises the editor token and tells the keyboard thread a dialog is
    // up before the editor shows, so Escape closes the editor first.
    m_dialogs.openEditor(PickerDialogLayers::Editor::saveSnippet);
}

void PickerEditors::saveNewSnippet(const QString& title, const QString& content,
                                   const std::optional<BoardAccentColor>& color)
{
    m_manager.addSnippet(title, content, color);
    closeSaveSnippetEditor();
    m_feedback.flashSnippetSaved();
}

void PickerEditors::closeSaveSnippetEditor()
{
    m_dialogs.closeEditor(PickerDialogLayers::Editor::saveSnippet);
}

void PickerEditors::editSnippet(const QUuid& snippetId)
{
    const QList<PinnedSnippet>& library = m_manager.pinnedItems();
    const auto it = std::find_if(library.begin(), library.end(),
                                 [&](const PinnedSnippet& snippet) { return snippet.id == snippetId; });
    // With no such snippet in the library no editor opens, and a record from an earlier edit stays
    // as it was.
    if (it == library.end())
        return;
    // The record holds copies, so the initial values stay the same when the library changes during
    // the edit. deletedMeanwhile starts out false.
    m_snippetEditing = SnippetEditing{it->id, it->title, it->content, it->color};
    m_dialogs.openEditor(PickerDialogLayers::Editor::snippet);
}

std::optional<QUuid> PickerEditors::editingSnippetId() const
{
    if (!m_snippetEditing)
        return std::nullopt;
    return m_snippetEditing->snippetId;
}

QString PickerEditors::deletedMeanwhileNotice()
{
    return QStringLiteral("This snippet was deleted elsewhere. Save to keep your text as a new snippet.");
}

PickerEditors::SnippetSave PickerEditors::saveEditedSnippet(const QString& title, const QString& content,
                                                            const std::optional<BoardAccentColor>& color)
{
    // After dismissDialogs() there is no record and so no snippet to write to. The result is still
    // "saved", because the editor closes and keptOpen would tell the caller that it stays.
    if (!m_snippetEditing) {
        closeSnippetEditor();
        return SnippetSave::saved;
    }
    // An empty title is replaced by the start of the content, both for an update and for a new
    // snippet.
    const QString name = title.isEmpty() ? PerceivedText::left(content, 50) : title;
    // Second save after a keptOpen: the texts go in as a new snippet, and the deleted one's
    // identifier is not used again.
    if (m_snippetEditing->deletedMeanwhile) {
        m_manager.addSnippet(name, content, color);
        closeSnippetEditor();
        m_feedback.flashSnippetSaved();
        return SnippetSave::saved;
    }
    const QUuid id = m_snippetEditing->snippetId;
    const QList<PinnedSnippet>& library = m_manager.pinnedItems();
    // Looks the snippet up again at save time, as it may have gone since editSnippet(). If so,
    // this save stores nothing and just sets the flag; the next one takes the branch above.
    if (std::none_of(library.begin(), library.end(), [&](const PinnedSnippet& snippet) { return snippet.id == id; })) {
        m_snippetEditing->deletedMeanwhile = true;
        return SnippetSave::keptOpen;
    }
    m_manager.updateSnippet(id, name, content);
    m_manager.setSnippetColor(id, color);
    closeSnippetEditor();
    return SnippetSave::saved;
}

void PickerEditors::closeSnippetEditor()
{
    // The record is emptied first, so editingSnippetId() already returns nothing while
    // closeEditor() runs.
    m_snippetEditing.reset();
    m_dialogs.closeEditor(PickerDialogLayers::Editor::snippet);
}

void PickerEditors::openContentEditor(const QUuid& itemId, const QString& existingText)
{
    const std::optional<ClipboardItem> item = m_manager.item(itemId);
    // The store's current text wins; the caller's text is used when the item can no longer be
    // found.
    m_contentEditing = ContentEditing{itemId, item ? item->content.toString() : existingText};
    m_dialogs.openEditor(PickerDialogLayers::Editor::content);
}

void PickerEditors::saveContent(const QString& text)
{
    if (m_contentEditing)
        m_manager.updateItemContent(m_contentEditing->itemId, text);
    closeContentEditor();
}

void PickerEditors::closeContentEditor()
{
    m_contentEditing.reset();
    m_dialogs.closeEditor(PickerDialogLayers::Editor::content);
}

void PickerEditors::openLabelEditor(const QUuid& itemId, const QString& existingLabel)
{
    LabelEditing editing{itemId, existingLabel, std::nullopt};
    // The caller's label remains if the item is gone or has no label of its own. The colour comes
    // from the item in either case where it is found, with or without a label.
    for (const ClipboardItem& item : m_manager.items()) {
        if (item.id != itemId)
            continue;
        if (item.customLabel())
            editing.initialText = *item.customLabel();
        editing.initialColor = item.customLabelColor;
        break;
    }
    m_labelEditing = editing;
    // A new identity: the editor starts from these values, never from a
    // draft abandoned earlier.
    m_dialogs.openEditor(PickerDialogLayers::Editor::label);
}

void PickerEditors::saveLabel(const QString& text, const std::optional<BoardAccentColor>& color)
{
    if (m_labelEditing) {
        // " Work " is stored as "Work", while a label of nothing but spaces is passed on as no
        // label; the colour goes along either way.
        const QString trimmed = text.trimmed();
        m_manager.setCustomLabel(m_labelEditing->itemId, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed),
                                 color);
    }
    closeLabelEditor();
}

void PickerEditors::closeLabelEditor()
{
    m_labelEditing.reset();
    m_dialogs.closeEditor(PickerDialogLayers::Editor::label);
}

// Drops the three records without saving and closes the editors in one call.
void PickerEditors::dismissDialogs()
{
    m_labelEditing.reset();
    m_snippetEditing.reset();
    m_contentEditing.reset();
    m_dialogs.closeAllEditors();
}

} // namespace quorvane
