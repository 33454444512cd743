/*
 * Watches the whole application's key events for a limited time and hands the presses bound for
 * one window to a callback. start() opens that time; its timer, stop() or the destructor ends it.
 */
#include "picker/KeysAfterPick.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace quorvane {

KeysAfterPick::KeysAfterPick(QWidget* window, Forward forward, QObject* parent)
    : QObject(parent), m_window(window), m_forward(std::move(forward))
{
}

KeysAfterPick::~KeysAfterPick() { stop(); }

void KeysAfterPick::start(int ms)
{
    if (!m_taking && qApp)
        qApp->installEventFilter(this);
    m_taking = true;
    // A second start() makes the earlier timer's number stale, so only the latest one ends the
    // taking.
    const quint64 session = ++m_session;
    QTimer::singleShot(ms, this, [this, session] {
        if (session == m_session)
            stop();
    });
}

void KeysAfterPick::stop()
{
    if (m_taking && qApp)
        qApp->removeEventFilter(this);
    m_taking = false;
    ++m_session;
}

bool KeysAfterPick::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_window || widget->window() != m_window)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // No shortcut of the picker's may take the key on its way.
        event->accept();
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_forward && !key->isAutoRepeat())
        m_forward(key->keyCombination(), key->timestamp());
    // Repeats of a held key are swallowed too, though not handed on.
    return true;
}

} // namespace quorvane
