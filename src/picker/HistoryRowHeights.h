#pragma once

#include "store/ClipboardItem.h"

#include <QList>

#include <functional>

namespace quorvane {

// What a list knows of its history rows' heights, by each row's place in
// the history list it shares: the height measured at the list's width, or
// else the row's kind, by which its height is estimated. The list lays
// out every row it offers at each keystroke, thousands of them once
// scrolled far; found by place, a row's height is read without reading
// its item.
class HistoryRowHeights {
public:
    // The rows come from `history` now. Measured heights are kept only
    // with `keepMeasured` and the very list they were measured from (true
    // then), else each row's is asked of `knownAt` again when first
    // wanted; kinds are kept for as long as the list is the same.
    bool reset(const QList<ClipboardItem>& history, bool keepMeasured);

    // The place of `item` in the history when it lies there (a row shares
    // the list), else -1.
    qsizetype indexOf(const ClipboardItem& item) const;
    // The width the measured heights are for. At another width, a row's
    // height there is asked of `knownAt` (-1 when none) once, when the row
    // is first wanted: a new width costs the rows laid out, not the
    // history.
    int width() const { return m_width; }
    void setWidth(int width, std::function<int(const ClipboardItem&)> knownAt);
    // The height measured for row `index` at width(), or -1. Every height
    // measured for a row of the list is told here, so -1 means none yet.
    int measured(qsizetype index) const;
    void setMeasured(qsizetype index, int height);
    // How many rows' heights were asked of `knownAt` since the width or
    // the list last changed; for tests.
    qsizetype askedCount() const { return m_asked; }
    // The kind of row `index` (`item`), found when first asked.
    int kind(qsizetype index, const ClipboardItem& item) const;

private:
    // Held, it cannot change in place: a history changed since is another
    // list.
    QList<ClipboardItem> m_history;
    int m_width = -1;
    std::function<int(const ClipboardItem&)> m_knownAt;
    // Only as long as the last place asked for; unasked beyond it too.
    mutable QList<int> m_measured; // -1: not measured at m_width
    mutable QList<qint8> m_kinds;  // -1: not asked yet
    mutable qsizetype m_asked = 0;
};

} // namespace quorvane
