#pragma once

#include "picker/RowHoverFades.h"
#include "picker/rows/ClipboardItemRowView.h"

#include <QHash>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>
#include <optional>

class QPainter;

namespace quorvane {

class Clock;

// Lays out and paints the history rows of a list through offscreen
// ClipboardItemRowViews, so a list of hundreds of items draws exactly what
// the row widget draws without keeping a widget per item. The rows last
// stamped are kept built, one per item (at most keptRows), so that a
// repaint of the rows on screen (a highlight moving, a menu taking the
// keyboard) only changes their state, and a minute passing only its age: a
// row is built again only when the history changed. Heights are remembered per
// item and width until forgotten. Measuring builds the row, so a long list
// measures only the rows it shows and estimates the others from the first
// measured row of the same kind.
class HistoryRowStamp {
public:
    // More than a screen of rows: a repaint of the visible ones builds none.
    static constexpr int keptRows = 32;

    HistoryRowStamp();
    ~HistoryRowStamp();

    void setClock(const Clock* clock);

    // The row's height at `width` in `state`, measured with its bar shown
    // as it will be painted, with the buttons of `features`: a row must not
    // grow under the pointer, and the bar's width decides how its text
    // wraps.
    int height(const ClipboardItem& item, const ClipboardItemRowState& state,
               const PickerFeatures& features, int width);
    std::optional<int> knownHeight(const ClipboardItem& item, int width) const;
    int estimatedHeight(const ClipboardItem& item) const { return estimatedHeightOfKind(kindKey(item)); }
    // Which kind of row an item makes: rows of one kind are estimated
    // alike. Finding it reads the item's text, so a long list keeps it.
    static int kindKey(const ClipboardItem& item);
    int estimatedHeightOfKind(int kind) const;
    // `pointer` is where the pointer is, in the painter's coordinates; the
    // bar button under it is drawn lit.
    void paint(QPainter& painter, const QRect& rect, const ClipboardItem& item, const ClipboardItemRowState& state,
               const PickerFeatures& features, bool hovered, const QPoint& pointer = QPoint(-1, -1));
    // A row whose hover light is fading in or out: the row without the
    // pointer, under the row lit by it at `look.background`, its bar drawn
    // at `look.buttons` and scaled by `look.buttonScale` about its centre.
    void paintFading(QPainter& painter, const QRect& rect, const ClipboardItem& item,
                     const ClipboardItemRowState& state, const PickerFeatures& features,
                     const RowHoverFades::Look& look, const QPoint& pointer = QPoint(-1, -1));
    // Where the bar button `button` sits on a row at `rect` in that state,
    // when the bar has one.
    std::optional<QRect> buttonRect(const QRect& rect, const ClipboardItem& item, const ClipboardItemRowState& state,
                                    const PickerFeatures& features, RowButton button);

    // What takes a click at `pos` (in the painter's coordinates) on a row
    // at `rect`: a bar button, the label chip, or the translation error's
    // settings button; anywhere else the click belongs to the row.
    struct Part {
        enum class Kind { row, barButton, labelChip, translationSettings };
        Kind kind = Kind::row;
        std::optional<RowButton> button; // for a bar button
    };
    Part partAt(const QRect& rect, const ClipboardItem& item, const ClipboardItemRowState& state,
                const PickerFeatures& features, const QPoint& pos);
    // Where the label chip or the settings button of the row is, when it
    // has one.
    std::optional<QRect> partRect(const QRect& rect, const ClipboardItem& item, const ClipboardItemRowState& state,
                                  const PickerFeatures& features, Part::Kind kind);
    // The help text of the innermost part at `pos` that has one.
    std::optional<QString> toolTipAt(const QRect& rect, const ClipboardItem& item, const ClipboardItemRowState& state,
                                     const PickerFeatures& features, const QPoint& pos);

    // The row last stamped shows a translation or transform at work, whose
    // clock moves every second.
    bool showsRunningClock() const;

    // Items changed: every row is built and measured again, even that of
    // an item stamped just before.
    void invalidate();
    // Items changed, some of them: what is known of an item (its kept row,
    // its heights) stays only while `shownAs` finds it still listed, in a
    // row that would be built and measured alike; the rest is forgotten.
    // `shownAs` gives the item listed now with the state of its row, or
    // none when it is not listed.
    struct Shown {
        const ClipboardItem* item = nullptr;
        ClipboardItemRowState state;
        PickerFeatures features;
    };
    void keepOnly(const std::function<Shown(const QUuid&)>& shownAs);
    // Whether a row built for `was` draws `now` alike: every field a row
    // shows is the same (the same text, the same rare fields held).
    static bool drawsAlike(const ClipboardItem& was, const ClipboardItem& now);
    // The part of a row's state that its build and height follow: not its
    // place, the keyboard's light or the selection, which a kept row takes
    // as it is stamped.
    static ClipboardItemRowState builtState(ClipboardItemRowState state);

    // The row last stamped.
    ClipboardItemRowView& row() const { return *m_row; }
    // How many times a row was built for an item, and how many times one
    // was laid out to measure its height; for tests.
    int buildCount() const { return m_builds; }
    int measureCount() const { return m_measures; }

private:
    void prepare(const QSize& size, const ClipboardItem& item, const ClipboardItemRowState& state,
                 const PickerFeatures& features, bool hovered);
    void lightButtonAt(const QPoint& rowPoint);
    // The prepared row as a picture at the painter's resolution.
    QPixmap picture(const QSize& size, qreal ratio) const;
    QWidget* childAt(const QRect& rect, const QPoint& pos) const;

    // A row kept built for one item.
    struct Kept {
        QUuid id;
        std::unique_ptr<ClipboardItemRowView> row;
        quint64 lastUse = 0;
    };
    // The heights measured for one item, with what they were measured
    // from: a copy of the item (which shares its text), its row's state
    // and the features.
    struct Known {
        ClipboardItem item;
        ClipboardItemRowState state;
        PickerFeatures features;
        QList<QPair<int, int>> heightAtWidth;
    };
    static std::unique_ptr<ClipboardItemRowView> makeRow();
    // The kept row for `id`, made (or taken from the spare, or from the
    // row used longest ago) when there is none; `fresh` tells that it does
    // not show the item yet.
    Kept& keptFor(const QUuid& id, bool& fresh);

    std::vector<Kept> m_kept;
    // A built row that belongs to no item.
    std::unique_ptr<ClipboardItemRowView> m_spare;
    ClipboardItemRowView* m_row = nullptr;
    quint64 m_uses = 0;
    int m_builds = 0;
    int m_measures = 0;
    const Clock* m_clock = nullptr;
    QHash<QUuid, Known> m_heights;
    QHash<int, int> m_firstHeightOfKind;
};

} // namespace quorvane
