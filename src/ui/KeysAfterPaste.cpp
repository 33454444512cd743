#include "ui/KeysAfterPaste.h"

#include "platform/GlobalKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace quorvane {

namespace {

bool isModifierOnly(const QEvent* event)
{
    return event->type() == QEvent::KeyPress && isModifierKey(Qt::Key(static_cast<const QKeyEvent*>(event)->key()));
}

} // namespace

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

void KeysAfterPaste::takeFrom(quint64 serverTime)
{
    m_lastInput = laterServerTime(m_lastInput, serverTime);
    m_taking = true;
    // Queued behind the turn that carries the key's paste out.
    QMetaObject::invokeMethod(this, &KeysAfterPaste::giveBack, Qt::QueuedConnection);
}

void KeysAfterPaste::giveBack()
{
    if (!m_taking)
        return;
    m_taking = false;
    const std::vector<std::unique_ptr<QKeyEvent>> taken = std::exchange(m_taken, {});
    for (const std::unique_ptr<QKeyEvent>& key : taken)
        if (m_window && m_window->windowHandle())
            QCoreApplication::sendEvent(m_window->windowHandle(), key.get());
}

void KeysAfterPaste::handOn(const std::vector<quint64>& serverTimes, std::chrono::milliseconds wait)
{
    m_due.insert(serverTimes.begin(), serverTimes.end());
    m_taking = false;
    for (const std::unique_ptr<QKeyEvent>& key : std::exchange(m_taken, {})) {
        if (const auto due = m_due.find(key->timestamp()); due != m_due.end())
            m_due.erase(due);
        if (m_forward && !key->isAutoRepeat())
            m_forward(key->keyCombination(), key->timestamp());
    }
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
    m_taking = false;
    m_taken.clear();
    ++m_session;
}

// Keys reach the window's native window first, then its focused widget;
// clicks the widget under the pointer.
bool KeysAfterPaste::isForWindow(QObject* watched) const
{
    if (!m_window)
        return false;
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched)->window() == m_window;
    return watched == m_window->windowHandle();
}

bool KeysAfterPaste::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress)
        return false;
    if (!isForWindow(watched))
        return false;
    const quint64 time = static_cast<QInputEvent*>(event)->timestamp();
    if (m_taking && type != QEvent::MouseButtonPress) {
        // No shortcut of the window's may take the key on its way.
        event->accept();
        if (type == QEvent::KeyPress)
            m_taken.emplace_back(static_cast<QKeyEvent*>(event)->clone());
        return true;
    }
    const auto due = m_due.find(time);
    if (due == m_due.end()) {
        // A modifier alone asks for nothing: pressed for a chord typed
        // after a pick (Ctrl of Ctrl+V), it must not count as the pick's
        // moment.
        if (type != QEvent::ShortcutOverride && !isModifierOnly(event))
            m_lastInput = laterServerTime(m_lastInput, time);
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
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
