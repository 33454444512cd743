#pragma once

#include "store/BoardAccentColor.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

class ClipboardManager;
class PickerActionFeedback;
class PickerDialogLayers;

// The picker's four editor dialogs: what each was opened on, and what its
// save does with the store.
class PickerEditors {
public:
    struct SnippetEditing {
        QUuid snippetId;
        QString initialTitle;
        QString initialContent;
        std::optional<BoardAccentColor> initialColor;
        // The snippet was deleted elsewhere while it was edited: the next
        // save keeps the texts as a new snippet.
        bool deletedMeanwhile = false;
    };
    // What a save of the snippet editor did.
    enum class SnippetSave {
        saved,     // stored (updated, or kept as a new snippet); the editor closed
        keptOpen,  // the snippet is gone: the editor stays with the texts
    };
    struct ContentEditing {
        QUuid itemId;
        QString initialText;
    };
    struct LabelEditing {
        QUuid itemId;
        QString initialText;
        std::optional<BoardAccentColor> initialColor;
    };

    PickerEditors(ClipboardManager& manager, PickerDialogLayers& dialogs, PickerActionFeedback& feedback);

    // The name a snippet saved without its editor gets.
    static QString defaultSnippetTitle(const QString& content);
    // What the snippet editor says once its snippet was deleted elsewhere.
    static QString deletedMeanwhileNotice();

    void openSaveSnippetEditor(const QString& content);
    QString saveSnippetContent() const { return m_saveSnippetContent; }
    void saveNewSnippet(const QString& title, const QString& content, const std::optional<BoardAccentColor>& color);
    void closeSaveSnippetEditor();

    void editSnippet(const QUuid& snippetId);
    const std::optional<SnippetEditing>& snippetEditing() const { return m_snippetEditing; }
    std::optional<QUuid> editingSnippetId() const;
    // A snippet deleted elsewhere meanwhile is not brought back, and what
    // was typed is not lost: the editor stays open, and its next save keeps
    // the texts as a new snippet.
    SnippetSave saveEditedSnippet(const QString& title, const QString& content,
                                  const std::optional<BoardAccentColor>& color);
    void closeSnippetEditor();

    void openContentEditor(const QUuid& itemId, const QString& existingText);
    const std::optional<ContentEditing>& contentEditing() const { return m_contentEditing; }
    void saveContent(const QString& text);
    void closeContentEditor();

    void openLabelEditor(const QUuid& itemId, const QString& existingLabel);
    const std::optional<LabelEditing>& labelEditing() const { return m_labelEditing; }
    void saveLabel(const QString& text, const std::optional<BoardAccentColor>& color);
    void closeLabelEditor();

    void dismissDialogs();

private:
    ClipboardManager& m_manager;
    PickerDialogLayers& m_dialogs;
    PickerActionFeedback& m_feedback;
    QString m_saveSnippetContent;
    std::optional<LabelEditing> m_labelEditing;
    std::optional<SnippetEditing> m_snippetEditing;
    std::optional<ContentEditing> m_contentEditing;
};

} // namespace quorvane
