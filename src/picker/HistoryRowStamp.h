#pragma once

#include "picker/rows/ClipboardItemRowView.h"

#include <QHash>
#include <QRect>

#include <memory>
#include <optional>

class QPainter;

namespace quorvane {

class Clock;

// Lays out and paints the history rows of a list through one offscreen
// ClipboardItemRowView, so a list of hundreds of items draws exactly what
// the row widget draws without keeping a widget per item. The row is
// rebuilt only when another item is stamped; heights are remembered per
// item and width until forgotten. Measuring builds the row, so a long list
// measures only the rows it shows and estimates the others from the first
// measured row of the same kind.
class HistoryRowStamp {
public:
    HistoryRowStamp();
    ~HistoryRowStamp();

    void setClock(const Clock* clock);

    int height(const ClipboardItem& item, int width);
    std::optional<int> knownHeight(const ClipboardItem& item, int width) const;
    int estimatedHeight(const ClipboardItem& item) const;
    // `pointer` is where the pointer is, in the painter's coordinates; the
    // bar button under it is drawn lit.
    void paint(QPainter& painter, const QRect& rect, const ClipboardItem& item, const ClipboardItemRowState& state,
               const ItemRowModel::OfferedActions& offered, bool hovered, const QPoint& pointer = QPoint(-1, -1));
    // Where the bar button of `action` sits on a row at `rect` in that
    // state, when the bar has one.
    std::optional<QRect> actionRect(const QRect& rect, const ClipboardItem& item, const ClipboardItemRowState& state,
                                    const ItemRowModel::OfferedActions& offered, ItemRowModel::Action action);

    // Items changed (or their texts did): every height is measured again.
    void forgetHeights() { m_heights.clear(); }

    ClipboardItemRowView& row() const { return *m_row; }

private:
    static int kindKey(const ClipboardItem& item);
    void prepare(const QSize& size, const ClipboardItem& item, const ClipboardItemRowState& state,
                 const ItemRowModel::OfferedActions& offered, bool hovered);
    void lightButtonAt(const QPoint& rowPoint);

    std::unique_ptr<ClipboardItemRowView> m_row;
    const Clock* m_clock = nullptr;
    QHash<QPair<QUuid, int>, int> m_heights;
    QHash<int, int> m_firstHeightOfKind;
};

} // namespace quorvane
