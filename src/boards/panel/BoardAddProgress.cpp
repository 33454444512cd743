/*
 * Turns the session's bulk-add reports into a line of text and a bar, shown only while items
 * remain.
 */
#include "boards/panel/BoardAddProgress.h"

#include "boards/BoardSession.h"

#include <QLocale>

namespace quorvane {

BoardAddProgress::BoardAddProgress(BoardSession& session, QWidget* parent)
    : ProgressLine(parent)
{
    setObjectName(QStringLiteral("boardAddProgress"));
    connect(&session, &BoardSession::bulkAddProgress, this, &BoardAddProgress::show);
    setVisible(false);
}

void BoardAddProgress::show(qsizetype done, qsizetype total)
{
    // A total of 0 counts as finished, since 0 < 0 is false, so an empty add shows nothing.
    setVisible(done < total);
    if (done >= total)
        return;
    const QLocale locale;
    setProgress(QStringLiteral("Adding items\u2026 %1 of %2").arg(locale.toString(qint64(done)), locale.toString(qint64(total))),
                std::pair<qint64, qint64>(done, total));
}

} // namespace quorvane
