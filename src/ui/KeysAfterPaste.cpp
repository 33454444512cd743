#include "ui/KeysAfterPaste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace quorvane {

KeysAfterPaste::KeysAfterPaste(QWidget* window, Forward forward, QObject* parent)
    : QObject(parent), m_window(window), m_forward(std::move(forward))
{
    // Keys go to the window's focused widget, not to the window: only the
    // application sees them all.
    if (qApp)
        qApp->installEventFilter(this);
}

KeysAfterPaste::~KeysAfterPaste()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void KeysAfterPaste::handOn(const std::vector<quint64>& serverTimes, std::chrono::milliseconds wait)
{
    m_due.insert(serverTimes.begin(), serverTimes.end());
    if (m_due.empty())
        return;
    const quint64 session = ++m_session;
    QTimer::singleShot(wait, this, [this, session] {
        if (session == m_session)
            stop();
    });
}

void KeysAfterPaste::stop()
{
    m_due.clear();
    ++m_session;
}

bool KeysAfterPaste::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_window || widget->window() != m_window)
        return false;
    const quint64 time = static_cast<QInputEvent*>(event)->timestamp();
    const auto due = m_due.find(time);
    if (due == m_due.end()) {
        if (type != QEvent::ShortcutOverride)
            m_lastInput = std::max(m_lastInput, time);
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // No shortcut of the window's may take the key on its way.
        event->accept();
        return true;
    }
    if (type == QEvent::MouseButtonPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return true;
    m_due.erase(due);
    if (m_forward)
        m_forward(key->keyCombination(), time);
    return true;
}

} // namespace quorvane
