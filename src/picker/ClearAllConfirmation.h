#pragma once

#include "picker/EditorDialogFrame.h"

class QLabel;

namespace quorvane {

class DialogButton;

// The question before the whole history is cleared, on a darker backdrop
// that takes every click and does nothing with it: only its two buttons
// close it.
class ClearAllConfirmation : public EditorDialogFrame {
    Q_OBJECT
public:
    explicit ClearAllConfirmation(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    DialogButton* cancelButton() const { return m_cancel; }
    DialogButton* clearButton() const { return m_clear; }

Q_SIGNALS:
    void cancelled();
    void confirmed();

private:
    QLabel* m_title;
    QLabel* m_message;
    DialogButton* m_cancel;
    DialogButton* m_clear;
};

} // namespace quorvane
