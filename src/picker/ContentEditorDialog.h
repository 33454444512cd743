#pragma once

#include "picker/EditorDialogFrame.h"

#include <QString>

class QLabel;

namespace quorvane {

class DialogButton;
class DialogTextEditor;

// The card in which the user rewrites the text of one history item. It
// only edits the draft and hands it back exactly as typed; storing and
// closing are the owner's, who removes the dialog after saved() or
// cancelled() and builds a fresh one for the next opening.
//
// Return starts a new line; Ctrl+Return saves. Save does nothing while
// the text is blank. Escape cancels while the text does not have the
// keyboard; in the text it goes on to the picker, which closes its dialogs.
class ContentEditorDialog : public EditorDialogFrame {
    Q_OBJECT
public:
    static constexpr int maxCardWidth = 480;

    explicit ContentEditorDialog(const QString& initialText, QWidget* parent = nullptr);

    QString draft() const;
    // Save is offered: the draft holds more than blanks and line breaks.
    bool canSave() const;

    QLabel* titleLabel() const { return m_title; }
    DialogTextEditor* editor() const { return m_editor; }
    DialogButton* cancelButton() const { return m_cancel; }
    DialogButton* saveButton() const { return m_save; }

Q_SIGNALS:
    void saved(const QString& text);
    void cancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();

    QLabel* m_title;
    DialogTextEditor* m_editor;
    DialogButton* m_cancel;
    DialogButton* m_save;
};

} // namespace quorvane
