#pragma once

#include <QObject>

#include <array>

namespace quorvane {

class PickerDialogState;

// Which of the picker's inline layers are up: the four editor dialogs and
// the clear-all confirmation. Several may be up at once.
//
// "A dialog is open" holds while any editor is up, not merely since the
// last one opened: closing one editor leaves the flag set while another is
// still on screen, so Escape keeps closing dialogs rather than the picker.
// The flag is published to the keyboard thread through the PickerDialogState
// it was given; without one it stays here.
class PickerDialogLayers : public QObject {
    Q_OBJECT
public:
    enum class Editor { saveSnippet, snippet, label, content };

    explicit PickerDialogLayers(PickerDialogState* published = nullptr, QObject* parent = nullptr);
    // From now on the flag goes to `published` (none: nowhere); the one it
    // went to before is told no dialog is open.
    void publishTo(PickerDialogState* published);
    // The layers go with the view; a flag left set would make the next
    // Escape look for a dialog that is gone.
    ~PickerDialogLayers() override;

    // Opening counts a new editor identity, so an editor opened twice for
    // the same thing starts from fresh values. Opening one editor leaves
    // the identity of the others, and so their drafts, alone.
    void openEditor(Editor editor);
    void closeEditor(Editor editor);
    // Closes every editor; the confirmation stays.
    void closeAllEditors();
    bool isEditorOpen(Editor editor) const { return m_open[index(editor)]; }
    bool anyEditorOpen() const;
    int editorOpenToken() const { return m_editorOpenToken; }
    // The identity of the editor's present opening.
    int editorIdentity(Editor editor) const { return m_identities[index(editor)]; }

    void setClearAllConfirmShown(bool shown);
    bool clearAllConfirmShown() const { return m_clearAllConfirm; }

    // While a layer covers the list, keys that paste from it do nothing.
    bool blocksList() const { return anyEditorOpen() || m_clearAllConfirm; }

Q_SIGNALS:
    void changed();

private:
    static int index(Editor editor) { return static_cast<int>(editor); }
    void publish();

    PickerDialogState* m_published;
    std::array<bool, 4> m_open{};
    std::array<int, 4> m_identities{};
    bool m_clearAllConfirm = false;
    int m_editorOpenToken = 0;
};

} // namespace quorvane
