#include "picker/PickerView.h"

#include "boards/ui/BoardsTabView.h"
#include "ui/DialogButton.h"
#include "ui/AccessibleAlert.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"
#include "ui/Transition.h"
#include "picker/AddSnippetButton.h"
#include "picker/ClearToast.h"
#include "picker/ClearToastView.h"
#include "picker/PickerBanner.h"
#include "picker/PickerBanners.h"
#include "picker/PickerHeaderMenus.h"
#include "picker/SymbolMenuButton.h"
#include "ui/EmptyStateView.h"
#include "picker/ErrorCapsule.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/PickerListModel.h"
#include "picker/state/PickerNavState.h"
#include "picker/PickerSearchBox.h"
#include "picker/PickerListAccessible.h"
#include "picker/PickerSelectionBar.h"
#include "picker/PickerViewModel.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "picker/SymbolButton.h"
#include "store/ClipboardManager.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Qt moves the keyboard along its Tab chain by itself when the widget that
// has it goes (a dialog closes, a banner goes, a button hides): in the
// picker that lands on some button beside the rows, where the keys would
// no longer be the list's. The keyboard goes back to the rows instead.
class ChainFocusGuard : public QObject {
public:
    explicit ChainFocusGuard(PickerView& view) : QObject(&view), m_view(view)
    {
        qApp->installEventFilter(this);
        // Or Qt finds nowhere to put it, and the window itself keeps it.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (old && m_view.isAncestorOf(old) && (!now || now == m_view.window()))
                takeHome(now);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = static_cast<QWidget*>(watched);
        // Tab itself is the picker's: only Qt's own moves come this way.
        if ((reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) || !m_view.isAncestorOf(widget)
            || m_view.isCardControl(widget))
            return false;
        takeHome(widget);
        return false;
    }

private:
    // Once Qt is done moving it: if the keyboard is still where Qt put it.
    void takeHome(QWidget* landed)
    {
        QTimer::singleShot(0, &m_view, [view = QPointer<PickerView>(&m_view), landed = QPointer<QWidget>(landed),
                                        wasNowhere = !landed] {
            if (!view || !view->isVisible() || !view->window()->isActiveWindow())
                return;
            QWidget* focus = QApplication::focusWidget();
            if ((wasNowhere && (!focus || focus == view->window())) || (landed && focus == landed))
                view->focusKeyboardHome();
        });
    }

    PickerView& m_view;
};

QList<QWidget*> reachable(const QList<QAbstractButton*>& buttons)
{
    QList<QWidget*> out;
    for (QAbstractButton* button : buttons)
        if (button && button->isVisible() && button->isEnabled())
            out.append(button);
    return out;
}

} // namespace

PickerView::PickerView(PickerViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_header(new PickerHeader(searchPlaceholder(), this))
    , m_banners(new PickerBanners(model, this))
    , m_content(new QStackedWidget(this))
    , m_listPage(new QWidget(m_content))
    , m_list(new PickerListView(model, m_listPage))
    , m_boards(model.boardsTab() ? static_cast<QWidget*>(new BoardsTabView(*model.boardsTab(), m_content))
                                 : new EmptyStateView(PickerEmptyState::noBoardsYet, m_content))
    , m_footer(new PickerFooter(this))
    , m_selectionBar(new PickerSelectionBar(this))
    , m_overlay(new PickerDialogOverlay(m_model, this))
    , m_clearToast(new ClearToastView(m_model.clearToast(), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The overlay draws the snippet editors, so the rows may offer them.
    m_model.setSnippetEditorsAvailable(true);

    // The list's page also carries the widgets the list shows over its
    // entries, beside it.
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_list);
    m_content->addWidget(m_listPage);
    m_content->addWidget(m_boards);
    m_boardsView = qobject_cast<BoardsTabView*>(m_boards);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(new GlassSeparator(this));
    layout->addWidget(m_banners);
    layout->addWidget(m_content, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_selectionBar);
    m_selectionBar->hide();

    QLineEdit* search = searchField();
    search->installEventFilter(this);
    // The clear notice rests at the top of the list, wherever banners put it.
    m_content->installEventFilter(this);

    PickerNavState& nav = m_model.navState();
    connect(m_header, &PickerHeader::tabChosen, &m_model, &PickerViewModel::chooseTab);
    if (m_model.callbacks().onOpenSettings)
        connect(m_header, &PickerHeader::settingsClicked, this, [this] { m_model.callbacks().onOpenSettings(); });
    else
        m_header->settingsButton()->hide();
    connect(m_header, &PickerHeader::closeClicked, this, [this] {
        if (m_model.callbacks().onDismiss)
            m_model.callbacks().onDismiss();
    });

    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const PickerListView::FilterOnly typed(*m_list);
        m_model.setSearchText(text);
    });
    // Return in the field is the list's Return, also with an empty field.
    connect(search, &QLineEdit::returnPressed, &nav, [&nav] { nav.sendKeyAction(PickerKeyAction::enter()); });
    connect(&m_model, &PickerViewModel::searchTextChanged, this, &PickerView::searchTextChanged);

    connect(&m_model, &PickerViewModel::rowsChanged, this, &PickerView::rebuildList);
    connect(&m_model, &PickerViewModel::selectionChanged, this, [this] {
        m_list->viewport()->update();
        syncBottomBar();
    });
    connect(&m_model, &PickerViewModel::highlightChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_model, &PickerViewModel::actionHighlightChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_model, &PickerViewModel::actionErrorMessageChanged, this,
            [this] { m_list->errorCapsule().setMessage(m_model.actionErrorMessage()); });
    connect(&m_model, &PickerViewModel::ocrScrollTargetChanged, this, &PickerView::scrollToResult);
    connect(&m_model, &PickerViewModel::snippetSavedFlashChanged, this, [this](bool shown) {
        m_header->setSavedMarkShown(shown, shown ? m_timings.barInMs : m_timings.barOutMs);
    });
    connect(&nav, &PickerNavState::activeTabChanged, this, &PickerView::showActiveTab);
    connect(&nav, &PickerNavState::selectedIndexChanged, this, &PickerView::selectedIndexChanged);
    connect(&nav, &PickerNavState::isUsingKeyboardChanged, this, [this] { showBoardsHighlight(false); });
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &PickerView::applyTheme);
    connectHeaderControls();
    connectSelectionBar();
    connect(m_clearToast, &ClearToastView::undoClicked, &m_model, &PickerViewModel::undoClear);
    // The notice going (pressed, timed out) takes its Undo with it: the
    // keyboard on it goes back to the rows rather than to whatever follows.
    connect(m_clearToast, &ClearToastView::keyboardLeft, this, &PickerView::focusKeyboardHome);
    connect(&m_model, &PickerViewModel::spoken, this, [this](const QString& text) { AccessibleAlert::say(this, text); });
    // The notice stays above a dialog that opens while it shows.
    connect(&m_model.dialogs(), &PickerDialogLayers::changed, m_clearToast, [this] {
        if (m_clearToast->isVisible())
            m_clearToast->raise();
    });

    if (m_model.snippetSavedFlash())
        m_header->setSavedMarkShown(true, 0);
    m_list->errorCapsule().setMessage(m_model.actionErrorMessage());
    showActiveTab();
    syncBottomBar();
    new ChainFocusGuard(*this);
}

PickerView::~PickerView() = default;

void PickerView::connectHeaderControls()
{
    connect(m_header, &PickerHeader::appearanceClicked, &m_model, &PickerViewModel::cycleAppearance);
    connect(&m_model.manager(), &ClipboardManager::settingsChanged, this, &PickerView::showAppearance);
    showAppearance();

    m_header->setCapturePaused(m_model.isCapturePaused());
    connect(&m_model, &PickerViewModel::capturePauseChanged, this,
            [this] { m_header->setCapturePaused(m_model.isCapturePaused()); });
    // Filled as they open: the entries follow the store at that moment.
    QMenu* pause = m_header->pauseButton()->popupMenu();
    connect(pause, &QMenu::aboutToShow, this, [this, pause] { PickerHeaderMenus::fillPauseMenu(*pause, m_model); });
    QMenu* clear = m_header->clearButton()->popupMenu();
    connect(clear, &QMenu::aboutToShow, this, [this, clear] { PickerHeaderMenus::fillClearMenu(*clear, m_model); });
    PickerHeaderMenus::fillPauseMenu(*pause, m_model);
    PickerHeaderMenus::fillClearMenu(*clear, m_model);
}

void PickerView::showAppearance()
{
    const AppearanceMode mode = m_model.appearanceMode();
    m_header->setAppearanceLook(PickerViewModel::appearanceSymbol(mode), PickerViewModel::appearanceToolTip(mode));
}

void PickerView::connectSelectionBar()
{
    using HandOff = PickerViewModel::SelectionHandOff;
    PickerSelectionBar* bar = m_selectionBar;
    connect(bar, &PickerSelectionBar::deselectAllClicked, &m_model, &PickerViewModel::deselectAll);
    connect(bar, &PickerSelectionBar::mergeClicked, this, [this] { m_model.handOffSelection(HandOff::merge); });
    connect(bar, &PickerSelectionBar::queueClicked, this, [this] { m_model.handOffSelection(HandOff::queue); });
    connect(bar, &PickerSelectionBar::makeBoardClicked, this,
            [this] { m_model.handOffSelection(HandOff::makeBoard); });
    connect(bar, &PickerSelectionBar::pasteClicked, this, [this] { m_model.handOffSelection(HandOff::paste); });
    connect(bar, &PickerSelectionBar::deleteClicked, &m_model, &PickerViewModel::deleteSelection);
    // Merge follows which selected items the search shows.
    connect(&m_model, &PickerViewModel::rowsChanged, this, &PickerView::syncBottomBar);
}

void PickerView::setTimings(const Timings& timings)
{
    m_timings = timings;
    m_list->setTimings(timings.list);
    m_overlay->setTimings(timings.dialogs);
    m_clearToast->setSlideMs(timings.clearToastMs);
}

void PickerView::startShowing(const std::optional<QUuid>& busyItem, const std::optional<QString>& busyLabel)
{
    // What the last showing left running ends where it was going (a bar
    // that was leaving has left, a scroll is where it was headed).
    for (QAbstractAnimation* animation : findChildren<QAbstractAnimation*>()) {
        if (animation->state() != QAbstractAnimation::Running || animation->group()
            || animation->totalDuration() < 0)
            continue;
        animation->setCurrentTime(animation->totalDuration());
        animation->stop();
    }
    // Everything the model's start over changes shows at once, as in a
    // view built for this showing.
    const Timings kept = m_timings;
    Timings atOnce;
    atOnce.list = {0, 0, 0, 0, 0, 0};
    atOnce.barInMs = 0;
    atOnce.barOutMs = 0;
    atOnce.dialogs = {0, 0};
    atOnce.clearToastMs = 0;
    setTimings(atOnce);
    m_model.startShowing(busyItem, busyLabel);
    {
        // Also when it is empty already: its undo history goes.
        QLineEdit* search = searchField();
        const QSignalBlocker block(search);
        search->setText(QString());
        m_header->searchBox()->clearButton()->setVisible(false);
    }
    m_composing = false;
    m_header->setSavedMarkShown(false, 0);
    m_list->startShowing();
    if (m_boardsView)
        m_boardsView->startShowing();
    syncBottomBar();
    setTimings(kept);
}

QLineEdit* PickerView::searchField() const
{
    return m_header->searchBox()->field();
}

QWidget* PickerView::tabContent() const
{
    return m_content->currentWidget() == m_listPage ? static_cast<QWidget*>(m_list) : m_content->currentWidget();
}

void PickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_hidden = false;
    m_banners->setAway(false);
    if (m_listStale)
        rebuildList();
}

void PickerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_hidden = true;
    // Nothing of the picker shares the history while it is away, so that
    // a copy meanwhile changes the store's list in place rather than
    // copying it; the rows it showed are remembered by their own copies.
    m_list->releaseHistory();
    m_listStale = true;
    m_banners->setAway(true);
    m_model.hidden();
}

void PickerView::rebuildList()
{
    // A hidden picker lays out no rows: a copy made meanwhile (a picture
    // every second, say) would build and measure a screen of rows each
    // time for nobody. The list catches up once, when shown.
    if (m_hidden) {
        m_listStale = true;
        return;
    }
    m_listStale = false;
    const PickerTab tab = m_model.navState().activeTab();
    if (tab == PickerTab::boards)
        return;
    const ClipboardManager& manager = m_model.manager();
    // The list is built again when the history is in (itemsChanged).
    m_list->setPlan(PickerListPlan(tab, m_model.lists(), manager.items().isEmpty(),
                                   manager.pinnedItems().isEmpty(), m_model.isAddingSnippetInline(),
                                   manager.isHistoryLoading()));
}

QWidget* PickerView::keyboardHome() const
{
    if (m_model.navState().activeTab() != PickerTab::boards)
        return m_list;
    return m_boardsView ? m_boardsView->keyboardHome() : m_boards;
}

void PickerView::focusKeyboardHome()
{
    keyboardHome()->setFocus(Qt::OtherFocusReason);
}

QList<QList<QWidget*>> PickerView::keyboardPlaces() const
{
    QList<QAbstractButton*> tabButtons;
    const PickerTab tab = m_model.navState().activeTab();
    if (tab == PickerTab::boards && m_boardsView)
        tabButtons = m_boardsView->keyboardButtons();
    else if (tab == PickerTab::snippets)
        tabButtons = {m_list->addSnippetButton()};
    // The notice's Undo, while it offers one, beside the header whose Clear
    // History menu brought it.
    QList<QAbstractButton*> undo;
    if (m_model.clearToast().message() && m_model.clearToast().showsUndo())
        undo = {m_clearToast->undoButton()};
    return {{keyboardHome()},
            {searchField()},
            reachable(m_header->keyboardButtons()),
            reachable(undo),
            reachable(m_banners->keyboardButtons()),
            reachable(tabButtons),
            reachable(m_selectionBar->keyboardButtons())};
}

int PickerView::placeOfFocus(const QList<QList<QWidget*>>& places) const
{
    QWidget* focus = window()->focusWidget();
    for (int i = 1; i < places.size(); ++i)
        if (places.at(i).contains(focus))
            return i;
    // The rows, or a row's button.
    return 0;
}

bool PickerView::isPlaceButton(const QWidget* widget) const
{
    if (!widget)
        return false;
    const QList<QList<QWidget*>> places = keyboardPlaces();
    for (int i = 2; i < places.size(); ++i)
        if (places.at(i).contains(widget))
            return true;
    return false;
}

void PickerView::stepKeyboardPlace(int step)
{
    const QList<QList<QWidget*>> places = keyboardPlaces();
    const int count = int(places.size());
    const int from = placeOfFocus(places);
    for (int i = 1; i <= count; ++i) {
        const int at = ((from + step * i) % count + count) % count;
        if (places.at(at).isEmpty())
            continue;
        leaveRowButtons();
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        if (at == 0)
            focusKeyboardHome();
        else
            places.at(at).first()->setFocus(at == 1 ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
        return;
    }
}

void PickerView::stepPlaceButton(int step)
{
    const QList<QList<QWidget*>> places = keyboardPlaces();
    const int place = placeOfFocus(places);
    if (place < 2)
        return;
    const QList<QWidget*>& buttons = places.at(place);
    const int count = int(buttons.size());
    const int at = int(buttons.indexOf(window()->focusWidget()));
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    buttons.at(((at + step) % count + count) % count)->setFocus(Qt::OtherFocusReason);
}

void PickerView::stepRowButton(int step)
{
    if (m_model.navState().activeTab() == PickerTab::boards) {
        if (m_boardsView)
            m_boardsView->stepRowButton(step);
        return;
    }
    m_list->stepKeyboardControl(step);
}

void PickerView::pressRowButton()
{
    if (m_model.navState().activeTab() != PickerTab::boards) {
        m_list->pressKeyboardControl();
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(window()->focusWidget()); button && rowButtonHasKeyboard())
        button->click();
}

bool PickerView::rowButtonHasKeyboard() const
{
    if (m_model.navState().activeTab() == PickerTab::boards)
        return m_boardsView && m_boardsView->rowButtonHasKeyboard();
    return m_list->hasFocus() && m_list->keyboardControl();
}

void PickerView::leaveRowButtons()
{
    if (m_model.navState().activeTab() == PickerTab::boards) {
        if (m_boardsView)
            m_boardsView->leaveRowButtons();
        return;
    }
    m_list->leaveKeyboardControl();
}

void PickerView::openHighlightedRowMenu()
{
    if (m_model.navState().activeTab() == PickerTab::boards) {
        if (m_boardsView)
            m_boardsView->openHighlightedRowMenu();
        return;
    }
    m_list->openHighlightedRowMenu();
}

void PickerView::removeLitRow()
{
    if (m_model.navState().activeTab() == PickerTab::boards) {
        if (m_boardsView)
            m_boardsView->removeHighlightedRow();
        return;
    }
    const PickerListEntry* entry = m_list->listModel().entry(m_list->litRow());
    if (!entry || !entry->row)
        return;
    // A copy: removing it changes the lists, and with them the entries.
    const NavigableRow row = *entry->row;
    if (m_model.rowButtons(row).contains(RowButton::remove))
        m_model.pressRowButton(row, RowButton::remove);
}

void PickerView::toggleLitRow()
{
    if (m_model.navState().activeTab() == PickerTab::boards)
        return;
    const PickerListEntry* entry = m_list->listModel().entry(m_list->litRow());
    if (const ClipboardItem* item = entry && entry->row ? entry->row->item() : nullptr)
        m_model.toggleSelection(item->id);
}

void PickerView::showActiveTab()
{
    // The keys moved through the rows of the tab that goes: they move
    // through the new tab's rows now.
    const QWidget* focus = window()->focusWidget();
    const bool keysOnRows = !focus || focus == window() || focus == m_list
                            || (m_boardsView && focus == m_boardsView->keyboardHome());
    const PickerTab tab = m_model.navState().activeTab();
    // Named for its tab before the keyboard lands on it: a screen reader
    // names what the keyboard lands on, and would name the tab it left.
    if (tab != PickerTab::boards) {
        const QString name = tab == PickerTab::snippets ? QStringLiteral("Snippets") : QStringLiteral("Clipboard");
        const bool renamed = m_list->accessibleName() != name;
        m_list->setAccessibleName(name);
        // The keyboard stays on the one list that both tabs show.
        if (renamed && focus == m_list && isVisible())
            announcePickerListAnew(*m_list);
    }
    // Before the old page goes: the keyboard would otherwise fall back to
    // the window for a moment, and a screen reader would say so.
    if (keysOnRows && isVisible())
        focusKeyboardHome();
    m_header->setActiveTab(tab);
    m_footer->setTab(tab);
    showBoardsHighlight(false);
    if (tab == PickerTab::boards) {
        m_content->setCurrentWidget(m_boards);
        m_list->setPlan({});
    } else {
        m_content->setCurrentWidget(m_listPage);
        rebuildList();
        m_list->scrollToEntry(0, QAbstractItemView::PositionAtTop, 0);
    }
}

void PickerView::syncBottomBar()
{
    const qsizetype selected = m_model.selectedIds().size();
    // A bar button that ends the selection (Merge, Delete, Deselect All)
    // takes the bar away under the keyboard. Qt would hand the keyboard on
    // to the next button on its way out, then to the window itself, and a
    // screen reader would read each: it goes to the rows first, in one move.
    QWidget* focus = window()->focusWidget();
    const bool barGoes = selected == 0 && !m_selectionBar->isHidden();
    if (barGoes && focus && m_selectionBar->isAncestorOf(focus))
        focusKeyboardHome();
    m_selectionBar->setCount(int(selected));
    m_selectionBar->setMergeShown(m_model.canMergeSelection());
    // The outgoing bar leaves at once, so the two never stack.
    if (selected > 0 && m_selectionBar->isHidden()) {
        Transition::hide(m_footer, 0);
        Transition::show(m_selectionBar, m_timings.barInMs);
    } else if (selected == 0 && m_footer->isHidden()) {
        Transition::hide(m_selectionBar, 0);
        Transition::show(m_footer, m_timings.barInMs);
    }
}

void PickerView::showBoardsHighlight(bool scroll)
{
    if (!m_boardsView)
        return;
    const PickerNavState& nav = m_model.navState();
    // The keys move through the rows of the tab on screen only: a hidden
    // Boards list keeps no highlight, nor tells a screen reader of one.
    const bool lit = nav.isUsingKeyboard() && nav.activeTab() == PickerTab::boards;
    m_boardsView->setHighlightedRow(lit ? std::optional<int>(nav.selectedIndex()) : std::nullopt, scroll);
}

void PickerView::selectedIndexChanged(int index)
{
    PickerNavState& nav = m_model.navState();
    showBoardsHighlight(false);
    // Only a move by the arrow keys scrolls, and only once per arming.
    if (!nav.scrollOnChange())
        return;
    nav.setScrollOnChange(false);
    if (nav.activeTab() == PickerTab::boards) {
        showBoardsHighlight(true);
        return;
    }
    const int row = m_list->listModel().rowOfNavigableIndex(index);
    if (row >= 0)
        m_list->scrollToEntry(row, QAbstractItemView::PositionAtCenter, m_timings.list.scrollMs);
}

void PickerView::searchTextChanged(const QString& text)
{
    QLineEdit* search = searchField();
    if (search->text() != text) {
        const QSignalBlocker block(search);
        search->setText(text);
        m_header->searchBox()->clearButton()->setVisible(!text.isEmpty());
    }
    // A new search starts at the top: the first row in view, below its
    // section header when it has one.
    if (m_model.navState().activeTab() == PickerTab::clipboard && m_model.lists().navigableRowCount(PickerTab::clipboard) > 0)
        m_list->scrollToEntry(0, QAbstractItemView::PositionAtTop, m_timings.list.scrollMs);
}

void PickerView::scrollToResult()
{
    const std::optional<QUuid> target = m_model.ocrScrollTarget();
    if (!target)
        return;
    const int row = m_list->listModel().rowOfId(*target);
    if (row >= 0)
        m_list->scrollToEntry(row, QAbstractItemView::PositionAtTop, m_timings.list.resultScrollMs,
                              TimingCurves::easeInOut());
    m_model.setOcrScrollTarget(std::nullopt);
}

void PickerView::applyTheme()
{
    m_header->applyTheme();
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* widget : all)
        widget->update();
    update();
}

QWidget* PickerView::coveringDialog() const
{
    if (QWidget* layer = m_overlay->dialog())
        return layer;
    if (m_boardsView && m_boardsView->deleteDialog() && m_boardsView->deleteDialog()->isVisible())
        return m_boardsView->deleteDialog();
    return nullptr;
}

bool PickerView::isCardControl(const QWidget* widget) const
{
    if (!widget)
        return false;
    const QWidget* cards[] = {m_overlay->dialog(), m_boardsView ? m_boardsView->deleteDialog() : nullptr,
                              m_list->addSnippetForm()};
    return std::any_of(std::begin(cards), std::end(cards), [widget](const QWidget* card) {
        return card && card->isVisible() && card->isAncestorOf(widget);
    });
}

bool PickerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchField()) {
        if (event->type() == QEvent::InputMethod)
            m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        else if (event->type() == QEvent::FocusOut)
            m_composing = false;
    } else if (watched == m_content && event->type() == QEvent::Move) {
        m_clearToast->setAnchorTop(m_content->y());
    }
    return QWidget::eventFilter(watched, event);
}

void PickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    QPainterPath panel;
    panel.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(panel, Theme::windowBackground());
    // The hairline lies inside the edge: inset by half its width.
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius, cornerRadius);
}

void PickerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    m_clearToast->setAnchorTop(m_content->y());
    m_clearToast->place();
}

} // namespace quorvane
