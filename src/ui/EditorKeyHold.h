#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QKeyEvent;
class QPlainTextEdit;

namespace quorvane {

// Holds an editor still while its text changes over a few turns of the
// event loop: it takes no paste, drop or menu edit meanwhile, and the keys
// typed into it wait, to be typed once the change is over, in order.
// Lives as the editor's child while it holds.
class EditorKeyHold : public QObject {
    Q_OBJECT
public:
    explicit EditorKeyHold(QPlainTextEdit* editor);

protected:
    QPlainTextEdit* editor() const { return m_editor; }
    // The editor is its own again: editable as it was, its keys no longer
    // held. Gone from the editor's children at once, deleted later.
    void release();
    // Types the keys held, then lets the caret be seen.
    void typeHeldKeys();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QPlainTextEdit> m_editor;
    bool m_wasReadOnly = false;
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
};

} // namespace quorvane
