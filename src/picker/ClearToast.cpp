/*
 * Holds the text of one notice and its Undo flag, and drops the text by a single-shot timer or on
 * request; views follow changed() and read the state back.
 */
#include "picker/ClearToast.h"

namespace quorvane {

ClearToast::ClearToast(QObject* parent)
    : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &ClearToast::hide);
}

QString ClearToast::clearedText(int count)
{
    return QStringLiteral("Cleared %1 item%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

void ClearToast::showClearUndoToast(int count)
{
    showClearToast(clearedText(count), true);
}

void ClearToast::showClearToast(const QString& message, bool showsUndo)
{
    m_showsUndo = showsUndo;
    m_message = message;
    // start() on a running timer begins the time anew, so a second notice gets its full span.
    m_hideTimer.start(showsUndo ? m_timings.withUndoMs : m_timings.withoutUndoMs);
    Q_EMIT changed();
}

void ClearToast::hide()
{
    m_hideTimer.stop();
    if (!m_message)
        return;
    // The Undo offer stays as it was; only the text goes.
    m_message.reset();
    Q_EMIT changed();
}

} // namespace quorvane
