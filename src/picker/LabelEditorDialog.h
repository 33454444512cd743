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

// The card in which the user gives one history item a short label and a
// label colour. It only edits the two drafts and hands them back: trimming,
// storing and closing are the owner's, who removes the dialog after
// saved() or cancelled() and builds a fresh one for the next opening.
//
// Return saves from anywhere in the card, the field included, except on
// a button that has the keyboard, which Return presses instead. Escape
// cancels only while the field does not have the keyboard; in the field it
// goes on to the picker, which closes its dialogs without saving.
class LabelEditorDialog : public EditorDialogFrame {
    Q_OBJECT
public:
    static constexpr int maxLength = 80; // in user-perceived characters

    LabelEditorDialog(const QString& initialText, std::optional<BoardAccentColor> initialColor,
                      QWidget* parent = nullptr);

    QString draft() const;
    std::optional<BoardAccentColor> colorDraft() const;

    QLabel* titleLabel() const { return m_title; }
    QLineEdit* field() const { return m_field; }
    AccentColorPicker* colorPicker() const { return m_colors; }
    DialogButton* cancelButton() const { return m_cancel; }
    DialogButton* saveButton() const { return m_save; }

Q_SIGNALS:
    // The draft exactly as typed, blanks and all; an empty one as "".
    void saved(const QString& text, std::optional<BoardAccentColor> color);
    void cancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void save();
    void cancel();
    void cutToMaxLength();

    QLabel* m_title;
    QLineEdit* m_field;
    AccentColorPicker* m_colors;
    DialogButton* m_cancel;
    DialogButton* m_save;
};

} // namespace quorvane
