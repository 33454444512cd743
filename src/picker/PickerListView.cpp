#include "picker/PickerListView.h"

#include "ai/ItemAiRequests.h"
#include "store/ClipboardManager.h"
#include "ui/Toast.h"

#include <QPointer>

#include "ui/MenuFocus.h"
#include "ui/Motion.h"

#include "picker/AddSnippetButton.h"
#include "picker/ErrorCapsule.h"
#include "picker/PickerDragOut.h"
#include "picker/state/PickerNavState.h"
#include "picker/SnippetRowMenu.h"
#include "ui/DialogTextField.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "picker/PickerListAccessible.h"
#include "picker/PickerListModel.h"
#include "picker/PickerRowDelegate.h"
#include "picker/PickerViewModel.h"
#include "picker/RowHoverFades.h"
#include "picker/ViewportClip.h"
#include "picker/rows/StatusLineView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace quorvane {

PickerListView::PickerListView(PickerViewModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_listModel(new PickerListModel(this))
    , m_delegate(new PickerRowDelegate(model, *this))
    , m_capsule(new ErrorCapsule(this))
    , m_hoverFades(new RowHoverFades(this))
    , m_dragOut(new PickerDragOut(model, *this, this))
    , m_clockTick(new QTimer(this))
    , m_announce(new QTimer(this))
{
    // A translation or transform that starts or ends changes what rows show.
    if (ItemAiRequests* ai = ItemAiRequests::shared())
        connect(ai, &ItemAiRequests::activityChanged, this, [this] { viewport()->update(); });
    connect(m_hoverFades, &RowHoverFades::changed, this, [this](const QUuid& id) {
        const int row = m_listModel->rowOfId(id);
        if (row >= 0)
            viewport()->update(entryRect(row));
    });
    m_delegate->setParent(this);
    // Screen readers find the painted rows' buttons through this.
    installPickerListAccessibility();
    connect(&m_model, &PickerViewModel::highlightChanged, this, &PickerListView::keyboardPlaceChanged);
    connect(&m_model.navState(), &PickerNavState::isUsingKeyboardChanged, this, [this](bool on) {
        if (on)
            keysTookHighlight();
    });
    // The row with the keyboard chosen or unchosen is told as it changes.
    connect(&m_model, &PickerViewModel::selectionChanged, this, &PickerListView::announceKeyboardPlace);
    m_announce->setSingleShot(true);
    m_announce->setInterval(0);
    connect(m_announce, &QTimer::timeout, this, [this] { announcePickerListFocus(*this); });
    // Waiting translations and transforms show a clock that counts seconds.
    m_clockTick->setSingleShot(true);
    m_clockTick->setInterval(StatusLineView::tickMs);
    connect(m_clockTick, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    setModel(m_listModel);
    setItemDelegate(m_delegate);
    // The keys belong to the picker's routing, never to the list itself.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PickerListView::measureAfterScroll);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    setViewportMargins(0, 8, 0, 4);
    setUniformItemSizes(false);
    m_capsule->setAnimationDuration(m_timings.capsuleMs);
    // Only our own snippet rows are taken as drops, to reorder snippets.
    // The list starts its drags itself (the view's own item drags stay
    // off).
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

PickerListView::~PickerListView()
{
    // They live beside the list, and go with it.
    delete m_addButtonClip;
    delete m_addFormClip;
}

void PickerListView::scheduleClockTick()
{
    if (!m_clockTick->isActive())
        m_clockTick->start();
}

bool PickerListView::isClockTickPending() const
{
    return m_clockTick->isActive();
}

void PickerListView::setTimings(const Timings& timings)
{
    m_timings = timings;
    m_capsule->setAnimationDuration(timings.capsuleMs);
    m_hoverFades->setTimings({timings.hoverInMs, timings.hoverOutMs, timings.buttonsOutMs});
}

void PickerListView::setPlan(PickerListPlan plan)
{
    const int value = verticalScrollBar()->value();
    m_hoverFades->clear();
    // A search typed lists other rows; any other change keeps the rows
    // that stay.
    if (m_filterOnly)
        m_listModel->setPlan(std::move(plan));
    else
        m_listModel->followPlan(std::move(plan));
    m_delegate->forgetRows(m_model.manager().items(), m_filterOnly);
    // The rows that will be in view are measured before the list is laid
    // out, so that one layout of a long list is enough.
    measureRowsAhead(value, value + viewport()->height());
    // A change of the lists keeps the place the user scrolled to; the
    // reset alone would jump back to the top.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(value);
    measureShownRows();
    if (m_hoveredRow >= m_listModel->rowCount()) {
        m_hoveredRow = -1;
        m_hoveredRowId = QUuid();
    }
    placeEntryWidgets();
    // Other rows may lie under the pointer now.
    if (m_pointerInside)
        updateHover(m_hoverPos, false);
    // A button pressed from the keyboard (pin, say) may move its row: the
    // keyboard goes with it.
    if (m_keyboardControl && m_model.navState().isUsingKeyboard()) {
        const PickerListEntry* entry = m_listModel->entry(m_listModel->rowOfId(m_keyboardControl->rowId));
        if (entry && entry->row)
            m_model.navState().setSelectedIndex(entry->navigableIndex);
    }
    keyboardPlaceChanged();
}

void PickerListView::releaseHistory()
{
    m_listModel->releaseHistory();
    m_delegate->releaseHistory();
}

void PickerListView::startShowing()
{
    if (m_scroll)
        m_scroll->stop();
    clearHover();
    m_hoverFades->clear();
    m_pressedRow = -1;
    m_dragOverSnippet = QUuid();
    m_keyboardControl.reset();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int PickerListView::entryWidgetHeight(const PickerListEntry& entry) const
{
    switch (entry.kind) {
    case PickerListEntry::Kind::addSnippetButton:
        return m_addButton ? m_addButton->sizeHint().height() : AddSnippetButton().sizeHint().height();
    case PickerListEntry::Kind::addSnippetForm:
        return m_addForm ? m_addForm->sizeHint().height() : InlineSnippetAddForm().sizeHint().height();
    default:
        return 0;
    }
}

void PickerListView::placeEntryWidgets()
{
    const PickerListPlan& plan = m_listModel->plan();
    const int buttonRow = plan.rowOfKind(PickerListEntry::Kind::addSnippetButton);
    const int formRow = plan.rowOfKind(PickerListEntry::Kind::addSnippetForm);
    const auto place = [this](ViewportClip* clip, int row) {
        // Not laid out yet, below the rows offered: out of view.
        if (row < m_listModel->rowCount())
            clip->place(PickerRowDelegate::rowRect(entryRect(row)));
        else
            clip->hide();
    };

    if (buttonRow >= 0) {
        if (!m_addButton) {
            m_addButton = new AddSnippetButton;
            m_addButtonClip = new ViewportClip(*this, m_addButton);
            connect(m_addButton, &AddSnippetButton::clicked, &m_model,
                    [this] { m_model.setAddingSnippetInline(true); });
        }
        place(m_addButtonClip, buttonRow);
    } else if (m_addButtonClip) {
        m_addButtonClip->hide();
    }

    if (formRow >= 0) {
        if (!m_addForm) {
            m_addForm = new InlineSnippetAddForm;
            m_addFormClip = new ViewportClip(*this, m_addForm);
            connect(m_addForm, &InlineSnippetAddForm::saveRequested, &m_model, &PickerViewModel::addSnippetInline);
            connect(m_addForm, &InlineSnippetAddForm::cancelRequested, &m_model,
                    [this] { m_model.setAddingSnippetInline(false); });
            // Opened to be typed into: the name field takes the keyboard
            // once the form is on screen.
            QTimer::singleShot(0, m_addForm, [form = m_addForm] { form->nameField()->setFocus(Qt::OtherFocusReason); });
        }
        place(m_addFormClip, formRow);
    } else if (m_addForm) {
        // Closed: the next form starts with empty drafts. Out of sight on
        // another tab, the open form keeps what was typed.
        m_addFormClip->hide();
        if (!m_model.isAddingSnippetInline()) {
            // Later: the form may be closing from within its own button.
            m_addFormClip->deleteLater();
            m_addFormClip = nullptr;
            m_addForm = nullptr;
        }
    }
}

void PickerListView::updateGeometries()
{
    QListView::updateGeometries();
    placeEntryWidgets();
}

void PickerListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // The widgets beside the list follow its scrolling themselves.
    placeEntryWidgets();
    // The rows moved, the pointer did not: the row under it now is the
    // hovered one, not the row it was over before. The keyboard, which
    // may have scrolled it, keeps its highlight.
    if (m_pointerInside)
        updateHover(m_hoverPos, false);
}

QRect PickerListView::entryRect(int row) const
{
    return visualRect(m_listModel->index(row));
}

void PickerListView::scrollToEntry(int row, ScrollHint hint, int ms, const QEasingCurve& curve)
{
    ms = Motion::duration(ms);
    m_listModel->fetchThrough(row);
    if (row < 0 || row >= m_listModel->rowCount())
        return;
    executeDelayedItemsLayout();
    measureShownRows(row);
    QScrollBar* bar = verticalScrollBar();
    const QRect rect = entryRect(row);
    int target = bar->value();
    if (hint == PositionAtCenter)
        target += rect.center().y() - viewport()->height() / 2;
    else if (hint == PositionAtTop)
        target += rect.top();
    else
        target += rect.top() < 0 ? rect.top() : std::max(0, rect.bottom() - viewport()->height() + 1);
    target = std::clamp(target, bar->minimum(), bar->maximum());

    if (m_scroll)
        m_scroll->stop();
    if (ms <= 0 || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(ms);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setEasingCurve(curve);
    m_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PickerListView::measureAfterScroll()
{
    if (m_measuring || m_listModel->rowCount() == 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    // More rows are offered before the last offered comes into view, so
    // that scrolling never waits at the end of a page.
    if (bar->value() + 2 * viewport()->height() >= bar->maximum() && m_listModel->canFetchMore({})) {
        m_listModel->fetchMore({});
        executeDelayedItemsLayout();
    }
    const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    measureShownRows(atEnd ? m_listModel->rowCount() - 1 : -1);
    if (atEnd) {
        const QScopedValueRollback guard(m_measuring, true);
        bar->setValue(bar->maximum());
    }
}

void PickerListView::measureRowsAhead(int top, int bottom)
{
    // The rows stack from the top at their hinted heights, as the layout
    // will place them; rows above `top` keep their estimates.
    const QStyleOptionViewItem option;
    int y = 0;
    for (int i = 0; y < bottom; ++i) {
        // A list scrolled far keeps its place when its rows change: rows
        // down to `bottom` are offered first.
        if (i == m_listModel->rowCount() && m_listModel->canFetchMore({}))
            m_listModel->fetchMore({});
        if (i >= m_listModel->rowCount())
            break;
        const QModelIndex index = m_listModel->index(i);
        int height = m_delegate->sizeHint(option, index).height();
        if (y + height > top && m_delegate->measureRow(i))
            height = m_delegate->sizeHint(option, index).height();
        y += height + spacing();
    }
}

void PickerListView::measureShownRows(int row)
{
    // Laying out again moves the scroll bar, which would measure again.
    const QScopedValueRollback guard(m_measuring, true);
    // Each pass may grow rows and push others out of view; the rows in view
    // settle after a few.
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        // Entry `row` and the rows above it that share the view with it when
        // it is scrolled to the bottom.
        for (int i = row, above = 0; i >= 0 && above < viewport()->height(); --i) {
            changed = m_delegate->measureRow(i) || changed;
            above += entryRect(i).height();
        }
        const int first = std::max(0, indexAt(QPoint(1, 0)).row());
        for (int i = first; i < m_listModel->rowCount() && entryRect(i).top() < viewport()->height(); ++i)
            changed = m_delegate->measureRow(i) || changed;
        if (!changed)
            return;
        executeDelayedItemsLayout();
    }
}

bool PickerListView::isScrollAnimating() const
{
    return m_scroll && m_scroll->state() == QAbstractAnimation::Running;
}

void PickerListView::updateHover(const QPoint& pos, bool moved)
{
    m_pointerInside = true;
    m_hoverPos = pos;
    const int row = indexAt(pos).row();
    const PickerListEntry* entry = m_listModel->entry(row);
    // While the keyboard's highlight shows, a row that only slid under a
    // resting pointer (the list scrolled or changed) is not lit: Return
    // pastes the row the keys lit, and one lit row is all the user sees.
    const bool keysLead = !moved && m_model.navState().isUsingKeyboard();
    const int hovered = entry && entry->kind == PickerListEntry::Kind::row && !keysLead ? row : -1;
    // By its item, not its place: after a change of the lists another row
    // may stand where the hovered one stood.
    const QUuid hoveredId = hovered >= 0 ? rowIdOf(hovered) : QUuid();
    if (hovered != m_hoveredRow || hoveredId != m_hoveredRowId) {
        const int previous = std::exchange(m_hoveredRow, hovered);
        const QUuid previousId = std::exchange(m_hoveredRowId, hoveredId);
        // Only the rows that change: a move over a long list repaints two
        // rows, not the whole list.
        if (previous >= 0) {
            if (previousId != hoveredId)
                m_hoverFades->leave(previousId);
            viewport()->update(entryRect(previous));
        }
        if (hovered >= 0 && hoveredId != previousId)
            m_hoverFades->enter(hoveredId);
        if (hovered < 0)
            m_model.pointerLeftRows();
        else if (moved)
            m_model.pointerEnteredRow(entry->navigableIndex);
        else
            m_model.rowMovedUnderPointer(entry->navigableIndex);
    }
    // Within the row the pointer may have moved onto another button.
    if (m_hoveredRow >= 0)
        viewport()->update(entryRect(m_hoveredRow));
}

void PickerListView::keysTookHighlight()
{
    // The pointer stays where it is, its row no longer lit.
    if (m_hoveredRow < 0)
        return;
    const int previous = std::exchange(m_hoveredRow, -1);
    m_hoverFades->leave(std::exchange(m_hoveredRowId, QUuid()));
    viewport()->update(entryRect(previous));
    m_model.pointerLeftRows();
}

void PickerListView::clearHover()
{
    m_pointerInside = false;
    if (m_hoveredRow < 0)
        return;
    const int previous = std::exchange(m_hoveredRow, -1);
    m_hoverFades->leave(std::exchange(m_hoveredRowId, QUuid()));
    viewport()->update(entryRect(previous));
    m_model.pointerLeftRows();
}

QUuid PickerListView::rowIdOf(int row) const
{
    const PickerListEntry* entry = m_listModel->entry(row);
    return entry && entry->row ? entry->row->rowId() : QUuid();
}

void PickerListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Beyond 3 pixels from the press, a press on a row becomes its drag.
    if (m_pressedRow >= 0 && event->buttons().testFlag(Qt::LeftButton)) {
        const QPoint moved = pos - m_pressPos;
        if (moved.x() * moved.x() + moved.y() * moved.y() > 9) {
            startDrag(pos);
            return;
        }
    }
    updateHover(pos);
    QListView::mouseMoveEvent(event);
}

void PickerListView::startDrag(const QPoint& pos)
{
    Q_UNUSED(pos);
    const int pressed = std::exchange(m_pressedRow, -1);
    const PickerListEntry* entry = m_listModel->entry(pressed);
    if (!entry || !entry->row)
        return;
    // A copy: the drag may rebuild the lists, and with them the entries.
    const NavigableRow row = *entry->row;
    m_dragOverSnippet = QUuid();
    m_dragOut->dragRow(row, m_model.navState().activeTab());
    m_dragOverSnippet = QUuid();
    clearHover();
}

void PickerListView::wheelEvent(QWheelEvent* event)
{
    QListView::wheelEvent(event);
    // The wheel is the pointer's: the row it brings under the pointer is
    // lit and takes the highlight from the keyboard.
    if (viewport()->rect().contains(event->position().toPoint()))
        updateHover(event->position().toPoint());
}

void PickerListView::leaveEvent(QEvent* event)
{
    clearHover();
    QListView::leaveEvent(event);
}

void PickerListView::mousePressEvent(QMouseEvent* event)
{
    // A press where the pointer has not moved yet (the list scrolled under
    // it) still acts on the row it lands on.
    updateHover(event->position().toPoint());
    m_pressedRow = event->button() == Qt::LeftButton ? m_hoveredRow : -1;
    m_pressPos = event->position().toPoint();
    event->accept();
}

void PickerListView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const int pressed = std::exchange(m_pressedRow, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || indexAt(event->position().toPoint()).row() != pressed)
        return;
    const PickerListEntry* entry = m_listModel->entry(pressed);
    if (!entry || !entry->row)
        return;
    // Copies: the action may change the lists, and with them the entries.
    const NavigableRow row = *entry->row;
    switch (m_delegate->itemPartAt(*entry, entryRect(pressed), event->position().toPoint()).kind) {
    case HistoryRowStamp::Part::Kind::labelChip:
        // The chip answers double clicks only; a single click on it must
        // not paste, or the second click would never come.
        return;
    case HistoryRowStamp::Part::Kind::translationSettings:
        m_model.openTranslationSettings();
        return;
    case HistoryRowStamp::Part::Kind::row:
    case HistoryRowStamp::Part::Kind::barButton:
        break;
    }
    if (const std::optional<RowButton> button =
            m_delegate->buttonAt(*entry, entryRect(pressed), event->position().toPoint())) {
        m_model.pressRowButton(row, *button);
        return;
    }
    m_model.clickRow(row, event->modifiers().testFlag(Qt::ControlModifier));
}

void PickerListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = indexAt(pos).row();
    const PickerListEntry* entry = event->button() == Qt::LeftButton ? m_listModel->entry(row) : nullptr;
    const ClipboardItem* item = entry && entry->row ? entry->row->item() : nullptr;
    if (item && m_delegate->itemPartAt(*entry, entryRect(row), pos).kind == HistoryRowStamp::Part::Kind::labelChip) {
        event->accept();
        m_pressedRow = -1;
        m_model.openLabelEditor(item->id, item->customLabel().value_or(QString()));
        return;
    }
    // The first click has acted already; a second one is a click of its own.
    mousePressEvent(event);
}

void PickerListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // From the keyboard, the menu of the highlighted row opens at the row.
    if (event->reason() != QContextMenuEvent::Mouse) {
        openHighlightedRowMenu();
        return;
    }
    openRowMenuAt(indexAt(event->pos()).row(), event->globalPos());
}

int PickerListView::highlightedRow() const
{
    // The row Return would paste: the one under the pointer, else the
    // keyboard's, else the tab's first.
    const PickerNavState& nav = m_model.navState();
    if (const std::optional<QUuid> hovered = nav.hoveredId())
        if (const int row = m_listModel->rowOfId(*hovered); row >= 0)
            return row;
    return m_listModel->rowOfNavigableIndex(nav.isUsingKeyboard() ? nav.selectedIndex() : 0);
}

int PickerListView::keyboardRow() const
{
    const int row = m_listModel->rowOfNavigableIndex(m_model.navState().selectedIndex());
    const PickerListEntry* entry = m_listModel->entry(row);
    return entry && entry->row && m_model.isKeyboardHighlighted(entry->navigableIndex) ? row : -1;
}

int PickerListView::litRow() const
{
    if (const int row = keyboardRow(); row >= 0)
        return row;
    return m_hoveredRow;
}

std::optional<RowControl> PickerListView::keyboardControl() const
{
    const int row = keyboardRow();
    if (!m_keyboardControl || row < 0 || rowIdOf(row) != m_keyboardControl->rowId)
        return std::nullopt;
    const QList<RowControl> controls = rowControls(row);
    for (const RowControl& control : controls)
        if (control.key() == m_keyboardControl->key)
            return control;
    // A button that turned into its counterpart (pin into unpin) keeps the
    // keyboard in its place.
    if (m_keyboardControl->index < controls.size())
        return controls.at(m_keyboardControl->index);
    return std::nullopt;
}

std::optional<RowControl::Key> PickerListView::keyboardControlKey() const
{
    const int row = keyboardRow();
    if (!m_keyboardControl || row < 0 || rowIdOf(row) != m_keyboardControl->rowId)
        return std::nullopt;
    return m_keyboardControl->key;
}

bool PickerListView::stepKeyboardControl(int step)
{
    if (keyboardRow() < 0) {
        // As the first Up or Down: the highlight shows, on the row it was
        // left on.
        if (step < 0)
            return false;
        m_model.navState().setHoveredId(std::nullopt);
        m_model.navState().setUsingKeyboard(true);
    }
    const int row = keyboardRow();
    if (row < 0)
        return false;
    const QList<RowControl> controls = rowControls(row);
    const std::optional<RowControl> current = keyboardControl();
    int at = -1;
    for (int i = 0; current && i < controls.size(); ++i)
        if (controls.at(i).key() == current->key())
            at = i;
    const int next = at + step;
    if (next >= controls.size() || (next < 0 && !current))
        return false;
    if (next < 0)
        m_keyboardControl.reset();
    else
        m_keyboardControl = KeyboardControl{rowIdOf(row), controls.at(next).key(), next};
    scrollToEntry(row, EnsureVisible, 0);
    viewport()->update(entryRect(row));
    announceKeyboardPlace();
    return true;
}

void PickerListView::leaveKeyboardControl()
{
    if (!m_keyboardControl)
        return;
    m_keyboardControl.reset();
    if (const int row = keyboardRow(); row >= 0)
        viewport()->update(entryRect(row));
    announceKeyboardPlace();
}

bool PickerListView::pressKeyboardControl()
{
    const std::optional<RowControl> control = keyboardControl();
    if (!control)
        return false;
    pressRowControl(keyboardRow(), *control);
    return true;
}

void PickerListView::keyboardPlaceChanged()
{
    if (m_keyboardControl) {
        const std::optional<RowControl> control = keyboardControl();
        if (!control) {
            m_keyboardControl.reset();
        } else if (control->key() != m_keyboardControl->key) {
            m_keyboardControl->key = control->key();
        }
    }
    announceKeyboardPlace();
}

void PickerListView::announceKeyboardPlace()
{
    // Once the change is complete: a key may move the highlight and then
    // rebuild the rows (a tab switch), and only where the keyboard lands
    // is told.
    if (!m_announce->isActive())
        m_announce->start();
}

void PickerListView::focusInEvent(QFocusEvent* event)
{
    // Not the item view's own: it would make an entry current, and tell a
    // screen reader of a child by the item view's count, not the list's.
    // Nor the plain widget's, when a menu of ours closes: that changes
    // nothing a row shows, and the whole window would be painted again
    // beneath the list.
    if (event->reason() != Qt::PopupFocusReason) {
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
    }
    // After Qt has told of the list itself.
    announceKeyboardPlace();
}

void PickerListView::focusOutEvent(QFocusEvent* event)
{
    // Nor does one opening: the rows stay as they were beneath it, a row's
    // button keeping the keyboard.
    if (event->reason() != Qt::PopupFocusReason) {
        QAbstractScrollArea::focusOutEvent(event);
        // A row's button holds the keyboard only while the list does.
        if (m_keyboardControl && !QApplication::activePopupWidget())
            m_keyboardControl.reset();
        viewport()->update();
    }
    announceKeyboardPlace();
}

void PickerListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The keyboard's row is the picker's own; the item view's current entry
    // tells a screen reader nothing.
    QAbstractItemView::currentChanged(current, previous);
}

void PickerListView::openHighlightedRowMenu()
{
    const int row = highlightedRow();
    if (row < 0)
        return;
    // The menu's place must be on screen: a row scrolled away comes back.
    scrollToEntry(row, EnsureVisible, 0);
    openRowMenu(row);
}

void PickerListView::openRowMenu(int row)
{
    const QRect rect = PickerRowDelegate::rowRect(entryRect(row));
    if (rect.isEmpty())
        return;
    // Below the row's first words, as if the row had been right-clicked there.
    const QPoint at(rect.left() + 24, std::min(rect.bottom(), rect.top() + 28));
    openRowMenuAt(row, viewport()->mapToGlobal(at));
}

void PickerListView::openRowMenuAt(int listRow, const QPoint& globalPos)
{
    const PickerListEntry* entry = m_listModel->entry(listRow);
    if (!entry || !entry->row)
        return;
    const NavigableRow row = *entry->row;
    if (const PinnedSnippet* snippet = row.snippet()) {
        const QUuid id = snippet->id;
        // Translation is offered in the snippets tab, and only while it can run.
        std::optional<SnippetRowMenu::TranslateEntries> translate;
        ItemAiRequests* ai = ItemAiRequests::shared();
        if (ai && ai->translationAvailable() && m_model.navState().activeTab() == PickerTab::snippets) {
            const QString title = snippet->title;
            translate = SnippetRowMenu::TranslateEntries{
                m_model.manager().settings().translateFavoriteLanguages,
                [ai, id, title](const QString& code) {
                    QPointer<ItemAiRequests> guard(ai);
                    ai->translateSnippet(id, code, [title](const std::optional<PinnedSnippet>& copy) {
                        if (copy)
                            Toast::show(QStringLiteral("Saved as \u201C") + copy->title + QStringLiteral("\u201D"));
                        else
                            Toast::show(QStringLiteral("Could not translate \u201C") + title
                                            + QStringLiteral("\u201D \u2014 check Settings \u2192 AI"),
                                        Toast::Style::problem);
                    });
                },
                [this] { m_model.openTranslationSettings(); }};
        }
        const std::unique_ptr<QMenu> menu = SnippetRowMenu::build(
            *snippet, [this, id](std::optional<BoardAccentColor> color) { m_model.setSnippetColor(id, color); },
            translate, this);
        MenuFocus::activateFirstEntryUnlessPointer(*menu);
        menu->exec(globalPos);
        return;
    }
    m_model.openItemMenu(row, globalPos);
}

QList<RowControl> PickerListView::rowControls(int row) const
{
    const PickerListEntry* entry = m_listModel->entry(row);
    if (!entry || entry->kind != PickerListEntry::Kind::row)
        return {};
    return m_delegate->controls(*entry, entryRect(row));
}

bool PickerListView::showsRowControls(int row) const
{
    const PickerListEntry* entry = m_listModel->entry(row);
    if (!entry || !entry->row)
        return false;
    if (row == m_hoveredRow || m_model.isKeyboardHighlighted(entry->navigableIndex))
        return true;
    const ClipboardItem* item = entry->row->item();
    return item && m_model.selectionOrder(item->id) > 0;
}

void PickerListView::pressRowControl(int listRow, const RowControl& control)
{
    const PickerListEntry* entry = m_listModel->entry(listRow);
    if (!entry || !entry->row)
        return;
    // A copy: the action may change the lists, and with them the entries.
    const NavigableRow row = *entry->row;
    switch (control.kind) {
    case RowControl::Kind::button:
        if (control.button)
            m_model.pressRowButton(row, *control.button);
        break;
    case RowControl::Kind::labelChip:
        if (const ClipboardItem* item = row.item())
            m_model.openLabelEditor(item->id, item->customLabel().value_or(QString()));
        break;
    case RowControl::Kind::translationSettings:
        m_model.openTranslationSettings();
        break;
    }
}

void PickerListView::activateRow(int listRow)
{
    const PickerListEntry* entry = m_listModel->entry(listRow);
    if (!entry || !entry->row)
        return;
    const NavigableRow row = *entry->row;
    m_model.clickRow(row);
}

bool PickerListView::isOwnSnippetDrag(const QDropEvent* event) const
{
    // Foreign drags, and our own drags of anything but a snippet row, are
    // never taken: dropping them here would do nothing. Only the drag this
    // list is running carries its very data.
    return event->mimeData() && event->mimeData() == m_dragOut->runningData()
        && event->mimeData()->hasFormat(PickerDragOut::snippetRowType())
        && m_model.navState().activeTab() == PickerTab::snippets;
}

void PickerListView::snippetDragOver(const QPoint& pos)
{
    const PickerListEntry* entry = m_listModel->entry(indexAt(pos).row());
    const PinnedSnippet* snippet = entry && entry->row ? entry->row->snippet() : nullptr;
    const QUuid over = snippet ? snippet->id : QUuid();
    // Each row entered moves the snippet once; moving within a row does not.
    if (over == m_dragOverSnippet)
        return;
    m_dragOverSnippet = over;
    if (snippet)
        m_model.snippetDragEntered(over);
}

void PickerListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isOwnSnippetDrag(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    snippetDragOver(event->position().toPoint());
}

void PickerListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!isOwnSnippetDrag(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    snippetDragOver(event->position().toPoint());
}

void PickerListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dragOverSnippet = QUuid();
    event->accept();
}

void PickerListView::dropEvent(QDropEvent* event)
{
    if (!isOwnSnippetDrag(event)) {
        event->ignore();
        return;
    }
    // The order was reached on the way; the drop only ends the reorder.
    m_model.dropSnippet();
    m_dragOverSnippet = QUuid();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool PickerListView::viewportEvent(QEvent* event)
{
    // The pointer left the rows: for the list's margins, for what lies
    // over the list (the error capsule), or for another window. The list
    // itself may never hear of it.
    if (event->type() == QEvent::Leave)
        clearHover();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = indexAt(help->pos()).row();
        const PickerListEntry* entry = m_listModel->entry(row);
        const std::optional<QString> tip =
            entry && row == m_hoveredRow ? m_delegate->toolTipAt(*entry, entryRect(row), help->pos()) : std::nullopt;
        if (tip)
            QToolTip::showText(help->globalPos(), *tip, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void PickerListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Empty states wrap their text to the width: their height follows it,
    // as does the height of every history row in view.
    scheduleDelayedItemsLayout();
    executeDelayedItemsLayout();
    measureShownRows();
    placeEntryWidgets();
    m_capsule->reposition();
}

} // namespace quorvane
