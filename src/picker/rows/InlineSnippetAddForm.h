#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QPlainTextEdit;

namespace quorvane {

class BlankTextWatch;
class DialogButton;
class DialogTextField;

// The small card under the snippet rows that adds a snippet without a
// dialog: a one-line name, a few lines of content, "Cancel" and "Save".
// It only edits its two drafts and hands the result back; its owner adds
// the snippet and takes the form away. It binds no keys; its owner gives
// the name field the keyboard when the form opens, and Tab goes round the
// fields and buttons, never on to the picker's own keys (Tab switches its
// tabs). Space or Return presses the button that has the keyboard.
class InlineSnippetAddForm : public QWidget {
    Q_OBJECT
public:
    explicit InlineSnippetAddForm(QWidget* parent = nullptr);

    // What Save hands over for these drafts: both trimmed of blanks and
    // line breaks, the name taken from the first 50 characters of the
    // content when it is empty; nothing while the content is empty.
    static std::optional<std::pair<QString, QString>> saved(const QString& titleDraft, const QString& contentDraft);

    DialogTextField* nameField() const { return m_name; }
    QPlainTextEdit* contentEditor() const { return m_content; }
    DialogButton* cancelButton() const { return m_cancel; }
    DialogButton* saveButton() const { return m_save; }

    static constexpr int contentMinHeight = 50;
    static constexpr int contentMaxHeight = 80;

Q_SIGNALS:
    void saveRequested(const QString& title, const QString& content);
    void cancelRequested();

protected:
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void save();
    void updateSaveEnabled();

    DialogTextField* m_name;
    QPlainTextEdit* m_content;
    DialogButton* m_cancel;
    DialogButton* m_save;
    BlankTextWatch* m_contentBlank;
};

} // namespace quorvane
