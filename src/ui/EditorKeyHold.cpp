#include "ui/EditorKeyHold.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace quorvane {

EditorKeyHold::EditorKeyHold(QPlainTextEdit* editor)
    : QObject(editor)
    , m_editor(editor)
    , m_wasReadOnly(editor->isReadOnly())
{
    // No paste, drop or menu edit may land inside a change half made.
    editor->setReadOnly(true);
    editor->installEventFilter(this);
}

void EditorKeyHold::release()
{
    // Gone from the editor: a held key may start another change.
    setParent(nullptr);
    deleteLater();
    if (!m_editor)
        return;
    m_editor->removeEventFilter(this);
    if (m_editor->isReadOnly())
        m_editor->setReadOnly(m_wasReadOnly);
}

void EditorKeyHold::typeHeldKeys()
{
    const QPointer<QPlainTextEdit> editor = m_editor;
    if (!editor)
        return;
    editor->ensureCursorVisible();
    // Typed as the user typed them: not spontaneous, a held key is offered
    // to the window's shortcuts before the editor takes it.
    for (const std::unique_ptr<QKeyEvent>& held : std::exchange(m_heldKeys, {})) {
        if (!editor)
            return;
        QKeyEvent key(held->type(), held->key(), held->modifiers(), held->text(), held->isAutoRepeat(),
                      ushort(held->count()));
        QCoreApplication::sendEvent(editor, &key);
    }
}

bool EditorKeyHold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The key waits for the change, whatever shortcut it is: none may
        // act on the text half changed.
        event->accept();
        return true;
    case QEvent::KeyPress:
        m_heldKeys.emplace_back(static_cast<QKeyEvent*>(event)->clone());
        return true;
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace quorvane
