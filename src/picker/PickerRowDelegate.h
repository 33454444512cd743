#pragma once

#include "picker/HistoryRowHeights.h"
#include "picker/HistoryRowStamp.h"
#include "picker/ListRowStamp.h"
#include "picker/PickerListEntries.h"
#include "picker/rows/PickerRowButtons.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <optional>

namespace quorvane {

class PickerListModel;
class PickerListView;
class PickerViewModel;

// Something of a row that takes a click of its own: a hover button, the
// label chip (whose double click edits the label), or the settings button
// of a failed translation. Screen readers find them as the row's buttons.
struct RowControl {
    enum class Kind { button, labelChip, translationSettings };
    // What a control is, wherever its row lays it out.
    struct Key {
        Kind kind = Kind::button;
        std::optional<RowButton> button;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, int(key.kind), key.button ? int(*key.button) : -1);
        }
    };
    Key key() const { return {kind, button}; }

    Kind kind = Kind::button;
    std::optional<RowButton> button; // for a hover button
    QString name;                    // the help text the pointer shows
    QRect rect;                      // where it is drawn, as an entry's rect is
    bool operator==(const RowControl&) const = default;
};

// Paints the entries of a picker list: section headers, pin and snippet
// rows through their row widgets (with their hover bars), history rows through the history row
// widget (with its bar of buttons), separators and empty states. The
// state it shows (keyboard highlight, hover, selection, the outline of an
// action's result) comes from the view model and the list; the delegate
// keeps none.
class PickerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PickerRowDelegate(PickerViewModel& model, PickerListView& list);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Geometry shared by painting and hit-testing, from an entry's rect.
    static constexpr int rowGap = 4;       // between rows
    static constexpr int listInset = 10;   // left and right of every entry
    static QRect rowRect(const QRect& entryRect);

    // The hover button of row entry `entry` under `pos`, when the row
    // offers one there.
    std::optional<RowButton> buttonAt(const PickerListEntry& entry, const QRect& entryRect, const QPoint& pos) const;
    // Where `button` of row entry `entry` sits, when the row offers it.
    std::optional<QRect> buttonRect(const PickerListEntry& entry, const QRect& entryRect, RowButton button) const;
    std::optional<QString> toolTipAt(const PickerListEntry& entry, const QRect& entryRect, const QPoint& pos) const;
    // The controls of row entry `entry`, left to right: the label chip,
    // the translation's settings button and the hover buttons the row
    // offers, with their rects as the lit row lays them out.
    QList<RowControl> controls(const PickerListEntry& entry, const QRect& entryRect) const;
    // What of a history row's entry takes a click at `pos`.
    HistoryRowStamp::Part itemPartAt(const PickerListEntry& entry, const QRect& entryRect, const QPoint& pos) const;
    std::optional<QRect> itemPartRect(const PickerListEntry& entry, const QRect& entryRect,
                                      HistoryRowStamp::Part::Kind kind) const;

    // The lists changed, and the list model offers its new rows: rows are
    // measured again where they changed. History rows keep their heights
    // when only the choice of rows shown changed (`filterOnly`, a search
    // typed) and `history` is the very list they were measured from:
    // typing then measures only the rows that come into view anew.
    // Otherwise (a copy, a deletion, a pin) a history row offered still,
    // whose item and state would build it alike, keeps its built row and
    // height: only the rows that changed are built and measured again.
    void forgetRows(const QList<ClipboardItem>& history, bool filterOnly);
    // Lets go of the history list (see PickerListModel::releaseHistory);
    // what is known of the rows stays, to be kept by the next forgetRows.
    void releaseHistory() { m_rowHeights.reset({}, false); }
    // The stamp the history rows are drawn with, and what the list knows
    // of their heights; for tests.
    const HistoryRowStamp& historyStamp() const { return m_stamp; }
    const HistoryRowHeights& historyRowHeights() const { return m_rowHeights; }
    // Measures history row `row` when it only has an estimated height;
    // true when its height changed (the list lays out again).
    bool measureRow(int row) const;

private:
    int rowHeight(const PickerListEntry& entry) const;
    // The height the list gives history row `index` (`item`) now: the
    // measured one, else the estimate for its kind.
    int shownItemHeight(qsizetype index, const ClipboardItem& item, int width) const;
    // `keyed`: the control of the row that has the keyboard.
    void paintRow(QPainter& p, const QRect& entryRect, const PickerListEntry& entry, bool hovered,
                  const std::optional<RowControl>& keyed) const;
    void paintItemRow(QPainter& p, const QRect& row, const PickerListEntry& entry, bool hovered,
                      const QPoint& pointer) const;
    static void paintKeyboardRing(QPainter& p, const QRect& control);
    int historyRowWidth() const;
    ListRowLook listRowLook(const PickerListEntry& entry) const;
    void paintHeader(QPainter& p, const QRect& rect, const PickerListEntry& entry) const;
    static void paintActionOutline(QPainter& p, const QRect& row);

    PickerViewModel& m_model;
    PickerListView& m_list;
    // Painting and hit-testing lay the stamp out again; neither changes
    // what the delegate shows.
    mutable HistoryRowStamp m_stamp;
    mutable ListRowStamp m_listStamp;
    // Every height the stamp measures for a row of the history is told
    // here too.
    mutable HistoryRowHeights m_rowHeights;
};

} // namespace quorvane
