#pragma once

#include "ui/TimingCurves.h"
#include "picker/PickerListEntries.h"
#include "picker/PickerRowDelegate.h"

#include <QEasingCurve>
#include <QListView>
#include <QPointer>

#include <optional>

class QPropertyAnimation;
class QTimer;

namespace quorvane {

class AddSnippetButton;
class ErrorCapsule;
class InlineSnippetAddForm;
class PickerDragOut;
class RowHoverFades;
class PickerListModel;
class PickerRowDelegate;
class PickerViewModel;
class ViewportClip;

// The scrolling list of a picker tab: draws the entries it is given,
// follows the pointer (which takes the highlight from the keyboard), turns
// clicks on rows and their hover buttons into the view model's actions,
// drags rows out (and snippet rows over one another to reorder them),
// scrolls a row into view on request, carries the snippets tab's add
// button or add form in their places (beside it, in its parent, which must
// be set when it is made), and the error capsule over its bottom edge. Every animation it runs is its own child, so none
// outlives the picker view it belongs to.
class PickerListView : public QListView {
    Q_OBJECT
public:
    struct Timings {
        int scrollMs = 120;
        int resultScrollMs = 300;
        int capsuleMs = 200;
        int hoverInMs = 150;
        int hoverOutMs = 150;
        int buttonsOutMs = 100;
    };

    explicit PickerListView(PickerViewModel& model, QWidget* parent = nullptr);
    ~PickerListView() override;

    void setTimings(const Timings& timings);
    void setPlan(PickerListPlan plan);
    // A new showing: the list at its top, no row under the pointer (it
    // takes one again as it moves), the keyboard on no row's button.
    void startShowing();
    // Hidden: the list stops sharing the history list (see
    // PickerListModel::releaseHistory) until its next plan.
    void releaseHistory();
    // While one lives, new entries differ from the last only in which
    // history rows they show (a search typed): rows measured before keep
    // their heights, unless the history itself changed meanwhile.
    class FilterOnly {
    public:
        explicit FilterOnly(PickerListView& list) : m_list(list), m_was(list.m_filterOnly) { list.m_filterOnly = true; }
        ~FilterOnly() { m_list.m_filterOnly = m_was; }
        FilterOnly(const FilterOnly&) = delete;
        FilterOnly& operator=(const FilterOnly&) = delete;

    private:
        PickerListView& m_list;
        bool m_was;
    };
    PickerListModel& listModel() const { return *m_listModel; }
    PickerViewModel& viewModel() const { return m_model; }
    PickerRowDelegate& rowDelegate() const { return *m_delegate; }
    ErrorCapsule& errorCapsule() const { return *m_capsule; }
    // How lit the rows the pointer just entered or left are.
    RowHoverFades& hoverFades() const { return *m_hoverFades; }

    // The entry under the pointer, -1 when none, and where the pointer is.
    int hoveredRow() const { return m_hoveredRow; }
    QPoint hoverPos() const { return m_hoverPos; }
    // The rectangle of entry `row` in viewport coordinates.
    QRect entryRect(int row) const;

    // Brings entry `row` into view, its top at the top or centred, in an
    // animation of `ms` (at once for 0).
    void scrollToEntry(int row, ScrollHint hint, int ms, const QEasingCurve& curve = TimingCurves::easeOut());
    bool isScrollAnimating() const;

    // The controls row entry `row` draws, and whether they are drawn now
    // (the row is lit, by the pointer or the keyboard, or selected).
    QList<RowControl> rowControls(int row) const;
    bool showsRowControls(int row) const;
    // What a click on the control does, or on the row itself.
    void pressRowControl(int row, const RowControl& control);
    void activateRow(int row);
    // The menu a right click on row entry `row` opens, opened at the row.
    void openRowMenu(int row);
    // The entry of the row Return would paste; -1 when none.
    int highlightedRow() const;
    // The item menu of the highlighted row, for the keyboard.
    void openHighlightedRowMenu();

    // --- The keyboard on a row and its buttons -------------------------

    // The entry of the row the keyboard highlights; -1 while no row shows
    // the keyboard's highlight.
    int keyboardRow() const;
    // The control of that row that has the keyboard, if any: the keys move
    // from the row onto the buttons it draws, which then take Space and
    // Return as a click.
    std::optional<RowControl> keyboardControl() const;
    // Which control that is, known without laying the row out.
    std::optional<RowControl::Key> keyboardControlKey() const;
    // The next control of the highlighted row (step 1, from the row itself
    // its first) or the one before (step -1; from the first, back to the
    // row). Shows the keyboard's highlight first when it was not shown.
    // False when the keyboard stays where it was.
    bool stepKeyboardControl(int step);
    // The keyboard goes back from the row's controls to the row.
    void leaveKeyboardControl();
    // Presses the control that has the keyboard; false when none has.
    bool pressKeyboardControl();
    // The row the keyboard or the pointer lights, as Delete acts on it:
    // the keyboard's row, else the row under the pointer; -1 when none.
    int litRow() const;

    // The height of the widget that lies on an add-button or add-form entry.
    int entryWidgetHeight(const PickerListEntry& entry) const;
    AddSnippetButton* addSnippetButton() const { return m_addButton; }
    // The add form while it is open, else null.
    InlineSnippetAddForm* addSnippetForm() const { return m_addForm; }
    PickerDragOut& dragOut() const { return *m_dragOut; }

    // A row drew a running clock: the list is drawn again in a second.
    void scheduleClockTick();
    bool isClockTickPending() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Puts the add button or the add form over their entries, and keeps
    // the form while the model says it is open.
    void placeEntryWidgets();
    // A drag of one of our own snippet rows: the snippet row under `pos`.
    bool isOwnSnippetDrag(const QDropEvent* event) const;
    void snippetDragOver(const QPoint& pos);
    void startDrag(const QPoint& pos);
    // Gives the rows in view (and entry `row`) their measured heights.
    void measureShownRows(int row = -1);
    // Measures the history rows that the next layout will place between
    // `top` and `bottom` of the list, before that layout runs.
    void measureRowsAhead(int top, int bottom);
    // After a scroll: the rows that came into view are measured before they
    // are painted, and a list scrolled to its end stays at its end.
    void measureAfterScroll();
    // `moved`: the pointer moved there; otherwise the rows moved under it.
    void updateHover(const QPoint& pos, bool moved = true);
    void clearHover();
    // The keyboard took the highlight: the pointer's row is lit no more.
    void keysTookHighlight();
    QUuid rowIdOf(int row) const;
    void openRowMenuAt(int row, const QPoint& globalPos);
    // The keyboard moved, or the rows under it changed: the control it was
    // on stays only while its row is still the keyboard's and still has
    // it; a screen reader hears of the change.
    void keyboardPlaceChanged();
    void announceKeyboardPlace();

    PickerViewModel& m_model;
    PickerListModel* m_listModel;
    PickerRowDelegate* m_delegate;
    ErrorCapsule* m_capsule;
    RowHoverFades* m_hoverFades;
    Timings m_timings;
    int m_hoveredRow = -1;
    QUuid m_hoveredRowId;
    // The pointer is over the viewport: a scroll moves rows under it.
    bool m_pointerInside = false;
    bool m_measuring = false;
    bool m_filterOnly = false;
    QPoint m_hoverPos;
    int m_pressedRow = -1;
    QPoint m_pressPos;
    // Beside the list, not in its viewport, so that screen readers find
    // them (see ViewportClip).
    AddSnippetButton* m_addButton = nullptr;
    QPointer<ViewportClip> m_addButtonClip;
    InlineSnippetAddForm* m_addForm = nullptr;
    QPointer<ViewportClip> m_addFormClip;
    PickerDragOut* m_dragOut;
    // The snippet row a reorder drag passed over last.
    QUuid m_dragOverSnippet;
    // The keyboard's control and the row it belongs to.
    struct KeyboardControl {
        QUuid rowId;
        RowControl::Key key;
        int index = 0; // its place among the row's controls
    };
    std::optional<KeyboardControl> m_keyboardControl;
    QPointer<QPropertyAnimation> m_scroll;
    QTimer* m_clockTick;
    QTimer* m_announce;
};

} // namespace quorvane
