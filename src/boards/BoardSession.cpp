#include "boards/BoardSession.h"

#include "platform/Clock.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QTimer>

namespace quorvane {

BoardSession::BoardSession(ClipboardManager* store, const Clock* clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock ? clock : &Clock::system())
{
}

BoardSession& BoardSession::shared()
{
    static BoardSession session;
    return session;
}

ClipboardManager& BoardSession::store() const { return m_store ? *m_store : ClipboardManager::shared(); }

bool BoardSession::isActiveThreadSafe() const
{
    std::lock_guard lock(m_lock);
    return m_isActive;
}

void BoardSession::setActive(bool active)
{
    {
        std::lock_guard lock(m_lock);
        if (m_isActive == active)
            return;
        m_isActive = active;
    }
    Q_EMIT activeChanged(active);
}

void BoardSession::start()
{
    setActive(true);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_START"));
}

void BoardSession::paste(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const QDateTime now = m_clock->now();
    if (m_lastPasteIndex == index && m_lastPasteAt.isValid()
        && m_lastPasteAt.msecsTo(now) < m_timings.debounceMs) {
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_PASTE_DEBOUNCED"),
                                       {{QStringLiteral("index"), QString::number(index)}});
        return;
    }
    m_lastPasteIndex = index;
    m_lastPasteAt = now;
    store().paste(m_items.at(index));
    QTimer::singleShot(m_timings.pasteDelayMs, this, &BoardSession::pasteRequested);
}

} // namespace quorvane
