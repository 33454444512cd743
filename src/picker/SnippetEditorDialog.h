#pragma once

#include "store/BoardAccentColor.h"
#include "picker/EditorDialogFrame.h"

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

namespace quorvane {

class AccentColorPicker;
class DialogButton;
class DialogTextEditor;
class DialogTextField;

// The card in which the user names a snippet, writes its text and picks
// its colour: a new snippet made from a text ("Save as Snippet"), or an
// existing one edited. It only edits its drafts, checks them and hands
// them back trimmed; storing and closing are the owner's, who removes the
// dialog after saved() or cancelled() and builds a fresh one for the next
// opening.
//
// Return has no save shortcut here: in the name field it does nothing, in
// the text it starts a new line; Tab reaches the save button, which Space
// or Return then presses. Escape cancels while no field has the
// keyboard; in a field it goes on to the picker, which closes its dialogs.
class SnippetEditorDialog : public EditorDialogFrame {
    Q_OBJECT
public:
    struct Setup {
        QString headerIcon;
        QString headerTitle;
        QString saveButtonTitle;
        QString initialTitle;
        QString initialContent;
        std::optional<BoardAccentColor> initialColor;
        bool requiresTitle = false;
    };
    // A new snippet of `content`, which must be given a name.
    static Setup saveAsSnippet(const QString& content);
    // An existing snippet; a name left empty is the owner's to fill in.
    static Setup editSnippet(const QString& title, const QString& content, std::optional<BoardAccentColor> color);

    // What a save of these drafts does.
    enum class SaveOutcome { save, nameRequired, nothing };
    static SaveOutcome judge(const QString& title, const QString& content, bool requiresTitle);

    static constexpr int maxCardWidth = 420;

    explicit SnippetEditorDialog(const Setup& setup, QWidget* parent = nullptr);

    QString titleDraft() const;
    QString contentDraft() const;
    std::optional<BoardAccentColor> colorDraft() const;
    bool requiresTitle() const { return m_requiresTitle; }
    // "Snippet name required" shows.
    bool titleError() const { return m_titleError; }
    // A line for the user under the header (the snippet went meanwhile).
    void showNotice(const QString& text);

    QLabel* titleLabel() const { return m_title; }
    DialogTextField* nameField() const { return m_name; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* noticeLabel() const { return m_notice; }
    DialogTextEditor* contentEditor() const { return m_content; }
    AccentColorPicker* colorPicker() const { return m_colors; }
    DialogButton* cancelButton() const { return m_cancel; }
    DialogButton* saveButton() const { return m_save; }

    // The save button's action: hands over the trimmed drafts, or shows
    // that a name is required, or (with no text) does nothing.
    void attemptSave();

Q_SIGNALS:
    void saved(const QString& title, const QString& content, std::optional<BoardAccentColor> color);
    void cancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTitleError(bool shown);
    void titleEdited();
    void contentEdited();

    bool m_requiresTitle;
    bool m_titleError = false;
    QLabel* m_title;
    QLabel* m_notice;
    DialogTextField* m_name;
    QLabel* m_error;
    DialogTextEditor* m_content;
    AccentColorPicker* m_colors;
    DialogButton* m_cancel;
    DialogButton* m_save;
};

} // namespace quorvane
