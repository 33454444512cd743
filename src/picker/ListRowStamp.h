#pragma once

#include "picker/NavigableRow.h"
#include "picker/rows/PickerRowButtons.h"
#include "picker/RowHoverFades.h"
#include "picker/rows/SnippetRowView.h"

#include <QHash>
#include <QRect>

#include <memory>
#include <optional>

class QPainter;

namespace quorvane {

class ListRowView;
class QuickPinRowView;

// What the picker tells a quick-pin or snippet row besides its pin or
// snippet.
struct ListRowLook {
    bool isKeyboardHighlighted = false;
    QList<RowButton> buttons; // offered by the picker, in any order
    bool isSuggested = false; // pins: worth saving as a snippet
    SnippetRowState snippet;  // snippets
};

// Lays out and paints the quick-pin and snippet rows of a list through one
// offscreen row view of each kind, so the list draws exactly what the row
// widgets draw without a widget per row. Heights are remembered per row
// and width until forgotten.
class ListRowStamp {
public:
    ListRowStamp();
    ~ListRowStamp();

    // `row` must be a pin or a snippet.
    int height(const NavigableRow& row, const ListRowLook& look, int width);
    // `pointer` is where the pointer is, in the painter's coordinates; the
    // bar button under it is drawn lit.
    void paint(QPainter& painter, const QRect& rect, const NavigableRow& row, const ListRowLook& look, bool hovered,
               const QPoint& pointer = QPoint(-1, -1));
    // A row whose light is fading in or out: the dark row under the lit one
    // at `look.background`, the bar at `look.buttons`, grown by
    // `look.buttonScale` about its centre.
    void paintFading(QPainter& painter, const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                     const RowHoverFades::Look& fade, const QPoint& pointer = QPoint(-1, -1));

    // The bar button of the hovered row at `pos`, and where a button sits.
    std::optional<RowButton> buttonAt(const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                                      const QPoint& pos);
    std::optional<QRect> buttonRect(const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                                    RowButton button);
    // The help text of the innermost part of the hovered row at `pos`.
    std::optional<QString> toolTipAt(const QRect& rect, const NavigableRow& row, const ListRowLook& look,
                                     const QPoint& pos);

    // The rows changed: every height is measured again.
    void invalidate() { m_heights.clear(); }

    QuickPinRowView& pinRow() const { return *m_pin; }
    SnippetRowView& snippetRow() const { return *m_snippet; }

private:
    ListRowView& prepare(const QSize& size, const NavigableRow& row, const ListRowLook& look, bool hovered);
    void lightButtonAt(ListRowView& view, const QPoint& rowPoint);
    static QPixmap picture(QWidget& view, const QSize& size, qreal ratio);

    std::unique_ptr<QuickPinRowView> m_pin;
    std::unique_ptr<SnippetRowView> m_snippet;
    QHash<QPair<QUuid, int>, int> m_heights;
};

} // namespace quorvane
