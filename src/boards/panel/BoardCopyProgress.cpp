/*
 * Shows the copier's work as one line, naming the first entry and only counting the rest. Each
 * change makes it read the whole list afresh, so it keeps no progress of its own.
 */
#include "boards/panel/BoardCopyProgress.h"

#include "boards/BoardAssetCopier.h"

#include <algorithm>

namespace quorvane {

BoardCopyProgress::BoardCopyProgress(BoardAssetCopier& copier, QWidget* parent)
    : ProgressLine(parent)
    , m_copier(copier)
{
    setObjectName(QStringLiteral("boardCopyProgress"));
    connect(&m_copier, &BoardAssetCopier::progressChanged, this, &BoardCopyProgress::refresh);
    // Picks up copies already under way when the line is created, and hides it when there are
    // none.
    refresh();
}

void BoardCopyProgress::refresh()
{
    const QList<BoardAssetCopier::Progress> work = m_copier.progress();
    setVisible(!work.isEmpty());
    if (work.isEmpty())
        return;
    const BoardAssetCopier::Progress& now = work.first();
    QString text = QStringLiteral("Adding \u201C%1\u201D\u2026").arg(now.name);
    std::optional<std::pair<qint64, qint64>> doneOfTotal;
    if (now.total > 0) {
        // 1500 of 2000 gives 75; the cap holds the text at 100 if more than the total is copied.
        text += QStringLiteral(" %1%").arg(std::min<qint64>(100, now.copied * 100 / now.total));
        doneOfTotal = std::pair<qint64, qint64>(now.copied, now.total);
    } // else a folder: how far along is not known
    if (work.size() > 1)
        text += QStringLiteral(" \u00b7 %1 more waiting").arg(work.size() - 1);
    setProgress(text, doneOfTotal);
}

} // namespace quorvane
