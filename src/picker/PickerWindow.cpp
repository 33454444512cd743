#include "picker/PickerWindow.h"
#include "ui/NativeWindowId.h"

#include "ui/AppNotifications.h"
#include "ui/FocusLoop.h"
#include "ui/KeyboardOwner.h"
#include "ui/Motion.h"
#include "ui/PanelShadow.h"
#include "ui/TimingCurves.h"
#include "ui/WorkScreen.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardsTabLibrary.h"
#include "boards/ui/BoardsTabModel.h"
#include "picker/ClearToast.h"
#include "picker/PickerDialogState.h"
#include "picker/PickerGeometry.h"
#include "picker/state/PickerNavState.h"
#include "picker/OwnPointerPresses.h"
#include "picker/PickerPanelWindow.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "platform/CompositorProbe.h"
#include "platform/PointerWatcher.h"
#include "platform/WindowDesktops.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QContextMenuEvent>
#include <QDialog>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace quorvane {

// The picker's key monitor: sees every key event of the picker window
// before any of its widgets does, and keeps those the routing takes.
class PickerKeyFilter : public QObject {
public:
    explicit PickerKeyFilter(PickerWindow& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The X server's Menu key also asks the focused widget for its own
        // menu; the key itself opens the row's menu instead.
        if (event->type() == QEvent::ContextMenu && m_window.m_monitorsInstalled
            && static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse)
            return PickerKeyMapper::takesKeyboardMenu(m_window.keyContext());
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        if (!m_window.m_monitorsInstalled)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const PickerKeyDecision decision = PickerKeyMapper::map(PickerKeyInput::fromEvent(*key), m_window.keyContext());
        m_window.applyKeyDecision(decision);
        // A digit or Return pastes on a later turn: the keys typed after it
        // are the pick's, not the picker's.
        const PickerKeyAction::Kind action = decision.action.kind();
        if (event->type() == QEvent::KeyPress && decision.command == PickerKeyCommand::sendAction
            && (action == PickerKeyAction::Kind::digit || action == PickerKeyAction::Kind::enter)
            && m_window.m_keysAfterPaste)
            m_window.m_keysAfterPaste->takeFrom(key->timestamp());
        return decision.consumed;
    }

private:
    PickerWindow& m_window;
};

namespace {

const QString kPickerClose = QStringLiteral("PICKER_CLOSE");

void logClose(const QString& reason)
{
    DiagnosticLogger::shared().log(kPickerClose, {{QStringLiteral("reason"), reason}});
}

PickerTextFocus textFocusOf(const QWidget* focus)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(focus); line && !line->isReadOnly())
        return line->placeholderText() == PickerView::searchPlaceholder() ? PickerTextFocus::searchField
                                                                           : PickerTextFocus::otherText;
    if (const auto* text = qobject_cast<const QTextEdit*>(focus); text && !text->isReadOnly())
        return PickerTextFocus::otherText;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus); plain && !plain->isReadOnly())
        return PickerTextFocus::otherText;
    return PickerTextFocus::none;
}

} // namespace

PickerWindow::PickerWindow(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_navState(std::make_unique<PickerNavState>(*services.defaults))
    , m_keyFilter(std::make_unique<PickerKeyFilter>(*this))
    , m_ownPresses(std::make_unique<OwnPointerPresses>())
{
    Q_ASSERT(m_services.store && m_services.defaults && m_services.keyboard);
    setupWindow();
    if (m_services.pointerWatcher)
        m_pointerConnection = connect(m_services.pointerWatcher, &PointerWatcher::buttonPressed, this,
                                      &PickerWindow::handleOutsidePress);
    // Another window (or a drag out of the list) is done with the picker.
    connect(&AppNotifications::shared(), &AppNotifications::dismissPicker, this, [this] {
        if (m_window->isVisible())
            dismissForAppAction();
    });
    // A merged item goes to the top of the list: the selection follows it,
    // and the list shows it outlined.
    connect(this, &PickerWindow::actionConfirmed, this, [this](const QUuid& id) {
        if (m_model)
            m_model->confirmAction(id);
        else
            m_navState->setSelectedIndex(0);
    });
    observeToolNotifications();
    connect(m_services.keyboard, &KeyboardOwner::holderChanged, this, &PickerWindow::publishWindowOver);
    // Looked at on the next turn: the owner tells of a change in the middle
    // of one (the picker taking the keyboard, a click outside closing it).
    connect(m_services.keyboard, &KeyboardOwner::holderChanged, this,
            [this] { QTimer::singleShot(0, this, &PickerWindow::followKeyboard); });
}

void PickerWindow::observeToolNotifications()
{
    // The showing's view model answers the tools itself; the window only
    // remembers which row is busy, so that a picker opened again while a
    // tool still works shows it so.
    AppNotifications& hub = AppNotifications::shared();
    connect(&hub, &AppNotifications::processing, this, [this](const QUuid& id, const QString& label) {
        m_busy = BusyMark{id, label};
    });
    connect(&hub, &AppNotifications::processingDone, this, [this](const QUuid& id) {
        if (m_busy && (id.isNull() || m_busy->itemId == id))
            m_busy.reset();
    });
}

PickerWindow::~PickerWindow()
{
    removeMonitors();
    m_window->markClosing();
    m_window->onCloseAsked = {};
    m_window->onHiddenWhileOpen = {};
    delete m_view;
    delete m_model;
    if (m_services.dialogState) {
        m_services.dialogState->setQuestionShown(false);
        m_services.dialogState->setWindowOver(false);
    }
}

bool PickerWindow::isOnScreen()
{
    return PickerPanelWindow::isOpen();
}

QWidget* PickerWindow::window() const
{
    return m_window.get();
}

PickerView* PickerWindow::view() const
{
    return m_view;
}

PickerViewModel* PickerWindow::viewModel() const
{
    return m_model;
}

quint64 PickerWindow::windowId() const { return nativeWindowId(*m_window); }

void PickerWindow::setKeyForwarder(KeysAfterPaste::Forward forward)
{
    m_keysAfterPaste = std::make_unique<KeysAfterPaste>(m_window.get(), std::move(forward));
}

void PickerWindow::setupWindow()
{
    // A tool window rather than a popup: a popup grabs the pointer and
    // keyboard, which would keep the keyboard monitor's keys and the
    // clicks in other windows from ever reaching them.
    m_window = std::make_unique<PickerPanelWindow>();
    m_window->setObjectName(QStringLiteral("QuorvanePicker"));
    m_window->setWindowTitle(QStringLiteral("Quorvane"));
    m_window->resize(PickerGeometry::width, PickerGeometry::minimumHeight);
    m_window->setFocusPolicy(Qt::StrongFocus);
    // The panel has rounded corners: what lies outside them is see-through
    // where a compositor blends windows, and cut away where none does.
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    sizePanel(false);
    m_window->winId(); // the native window exists from now on, for the key filter
    m_window->windowHandle()->installEventFilter(m_keyFilter.get());
    // Closed by the window manager (Alt+F4, its close button) or close(),
    // the picker goes as on Escape; hidden from elsewhere, what goes with
    // it goes too, and the keyboard monitor is told.
    m_window->onCloseAsked = [this] { dismiss(QStringLiteral("window-close")); };
    m_window->onHiddenWhileOpen = [this] { dismiss(QStringLiteral("hidden")); };
}

BoardsTabModel::Callbacks PickerWindow::boardsTabCallbacks()
{
    QPointer<PickerWindow> self(this);
    return m_services.boards.callbacks(
        m_services.store->settings(),
        [self] {
            if (self)
                self->dismiss(QStringLiteral("view"), self->lastInputTime());
        },
        [self] {
            if (self)
                Q_EMIT self->openTranslationSettingsRequested();
        });
}

void PickerWindow::buildBoardsTab()
{
    delete m_boardsTab;
    if (!m_boardsLibrary) {
        Q_ASSERT(m_services.boards.library);
        m_boardsLibrary = std::make_unique<StoreBoardsTabLibrary>(*m_services.boards.library);
    }
    m_boardsTab = new BoardsTabModel(*m_boardsLibrary, boardsTabCallbacks(), m_model);
    m_model->setBoardsTab(m_boardsTab);
    connect(m_boardsTab, &BoardsTabModel::deleteConfirmChanged, this, &PickerWindow::publishQuestion);
}

void PickerWindow::buildView()
{
    delete m_view;
    delete m_model;

    QPointer<PickerWindow> self(this);
    PickerViewModel::Callbacks callbacks;
    callbacks.onSelect = [self](const ClipboardItem& item) {
        if (self)
            self->selectItem(item);
    };
    callbacks.onPasteMultiple = [self](const QList<ClipboardItem>& items) {
        if (self)
            self->selectMultipleItems(items);
    };
    callbacks.onMerge = [self](const QList<ClipboardItem>& items) {
        if (self)
            self->mergeSelectedItems(items);
    };
    callbacks.onPasteQueue = [self](const QList<ClipboardItem>& items) {
        if (self)
            self->startQueue(items);
    };
    callbacks.onMakeBoard = [self](const QList<ClipboardItem>& items) {
        if (self)
            self->startBoardSession(items);
    };
    callbacks.onDismiss = [self] {
        if (self)
            self->dismiss(QStringLiteral("view"), self->lastInputTime());
    };
    callbacks.onOpenSettings = [self] {
        if (self)
            Q_EMIT self->openSettingsRequested();
    };
    callbacks.onOpenTranslationSettings = [self] {
        if (self)
            Q_EMIT self->openTranslationSettingsRequested();
    };
    callbacks.onPreview = m_services.togglePreview;
    callbacks.onExtractText = m_services.extractText;
    callbacks.onPickColor = m_services.pickColor;
    callbacks.onRemoveBackground = m_services.removeBackground;
    callbacks.onItemMenu = m_services.showItemMenu;
    callbacks.onPinMenu = m_services.showPinMenu;
    m_model = new PickerViewModel(*m_services.store, *m_navState, std::move(callbacks), this);
    m_model->dialogs().publishTo(m_services.dialogState);
    buildBoardsTab();
    connect(&m_model->dialogs(), &PickerDialogLayers::changed, this, &PickerWindow::publishQuestion);
    publishQuestion();
    m_model->setTimings({int(m_services.timings.snippetSavedFlash.count()),
                         int(m_services.timings.actionHighlight.count()),
                         int(m_services.timings.actionError.count())});
    // A tool may still be at work from an earlier showing.
    if (m_busy)
        m_model->setProcessing(m_busy->itemId,
                               m_busy->label.isEmpty() ? std::nullopt : std::optional(m_busy->label));
    m_view = new PickerView(*m_model, m_window.get());
    m_view->setTimings(m_services.timings.view);
    m_window->layout()->addWidget(m_view);
}

bool PickerWindow::fades() const
{
    return m_services.compositor && m_services.compositor->isCompositing() && !Motion::animationsOff();
}

void PickerWindow::sizePanel(bool composited)
{
    // The panel keeps its size limits; the shadow's room comes on top.
    PickerPanelWindow* window = m_window.get();
    window->setShadowShown(composited);
    const QMargins room = window->shadowRoom();
    const QSize around(room.left() + room.right(), room.top() + room.bottom());
    window->setMinimumSize(QSize(480, 360) + around);
    window->setMaximumSize(QSize(1200, 800) + around);
}

void PickerWindow::rememberFrontApplication()
{
    // Opened again while still on screen: the window the user came from is
    // still the place to paste, and the front window now is likely our own.
    if (m_window->isVisible() && m_previousApp)
        return;
    if (!m_services.frontApplication) {
        m_previousApp.reset();
        return;
    }
    const std::optional<FrontApp> front = m_services.frontApplication->frontmost();
    if (front && front->windowId == nativeWindowId(*m_window))
        return; // never paste into the picker itself
    m_previousApp = front;
}

QScreen* PickerWindow::targetScreen() const
{
    // The screen of the window the pick goes to, which is where the user
    // is looking; else the one under the pointer.
    return WorkScreen::of(m_previousApp ? m_previousApp->geometry : QRect());
}

void PickerWindow::showPicker()
{
    // Keys reaching it from now on are the picker's own.
    if (m_keysAfterPaste)
        m_keysAfterPaste->stop();
    rememberFrontApplication();
    m_navState->resetForShowing();
    ++m_showing;
    // The view is made once and kept: a showing starts it over and brings
    // its lists up to date with what changed while it was hidden.
    if (m_view && m_model) {
        // What the tab offers follows the settings of now (translation
        // turned on or off, its languages, a translator that came up).
        if (m_boardsTab)
            m_boardsTab->setCallbacks(boardsTabCallbacks());
        m_view->startShowing(m_busy ? std::optional(m_busy->itemId) : std::nullopt,
                             m_busy && !m_busy->label.isEmpty() ? std::optional(m_busy->label) : std::nullopt);
    } else {
        buildView();
    }

    const bool composited = m_services.compositor && m_services.compositor->isCompositing();
    sizePanel(composited);
    if (QScreen* screen = targetScreen())
        m_window->setGeometry(
            PickerGeometry::frameFor(screen->availableGeometry(), int(m_services.store->items().size()))
                .marginsAdded(m_window->shadowRoom()));

    shapeWindow(composited);

    if (m_fade)
        m_fade->stop();
    const bool fade = fades();
    m_window->setWindowOpacity(fade ? 0.0 : 1.0);
    m_window->show();
    // Shown again during its fade-out, it brings no show event of its own.
    m_window->markOpen();
    // Over whichever virtual desktop the user is on.
    if (m_services.desktops)
        m_services.desktops->showOnAllDesktops(nativeWindowId(*m_window));
    m_services.keyboard->take(m_window.get());
    // The list takes the keyboard: no control that takes typing is
    // focused, so the keys belong to the list, and a screen reader follows
    // them through its rows.
    m_view->focusKeyboardHome();
    if (fade)
        fadeTo(1.0, {});

    removeMonitors();
    installMonitors();
    m_model->appeared();
}

void PickerWindow::giveKeyboardBack()
{
    m_services.keyboard->release(m_window.get());
}

void PickerWindow::followKeyboard()
{
    // Open and on the owner's stack no more: the owner saw the keyboard go
    // to another program (the window switcher, a pager, the program's own
    // request). That program keeps it, as after a click there.
    if (!m_monitorsInstalled || !isOnScreen() || m_services.keyboard->holds(m_window.get()))
        return;
    dismiss(QStringLiteral("keyboard-elsewhere"));
}

void PickerWindow::publishWindowOver()
{
    if (m_services.dialogState)
        m_services.dialogState->setWindowOver(m_window->isVisible()
                                              && m_services.keyboard->isOver(m_services.keyboard->holder(), m_window.get()));
}

bool PickerWindow::closeWindowOver()
{
    KeyboardOwner* keyboard = m_services.keyboard;
    QWidget* over = keyboard->holder();
    // The picker has the keyboard itself: Escape is its own.
    if (!over || !keyboard->isOver(over, m_window.get()) || m_window->isActiveWindow())
        return false;
    // The preview has a close of its own, which also removes its file.
    if (m_services.isPreviewShowing && m_services.isPreviewShowing() && m_services.closePreviews
        && !qobject_cast<QDialog*>(over)) {
        m_services.closePreviews();
        if (!over->isVisible())
            return true;
    }
    // As its Cancel or its close button would: a dialog says no, a window closes.
    if (auto* dialog = qobject_cast<QDialog*>(over))
        dialog->reject();
    else
        over->close();
    return true;
}

void PickerWindow::hidePicker()
{
    removeMonitors();
    m_window->markClosing();
    giveKeyboardBack();
    // Its previews go with it, whoever closes it: left behind, one would
    // stand alone over another program, with its temporary file.
    if (m_services.closePreviews)
        m_services.closePreviews();
    if (!m_window->isVisible())
        return;
    if (!fades()) {
        if (m_fade)
            m_fade->stop();
        m_window->hide();
        return;
    }
    // Shown again during the fade: the window stays.
    fadeTo(0.0, [this] {
        if (!isOnScreen())
            m_window->hide();
    });
}

void PickerWindow::dismiss(const QString& reason, quint64 closedAt)
{
    if (isOnScreen())
        logClose(reason);
    hidePicker();
    if (onDismiss)
        onDismiss(closedAt);
}

quint64 PickerWindow::lastInputTime() const
{
    return m_keysAfterPaste ? m_keysAfterPaste->lastInputTime() : 0;
}

void PickerWindow::dismissDialogs()
{
    if (m_model)
        m_model->dialogs().closeAllEditors();
}

void PickerWindow::handleEscape()
{
    if (!m_monitorsInstalled)
        return;
    // Escape belongs to the window of ours over the picker that has the
    // keyboard: it closes that window, and the picker stays.
    if (closeWindowOver())
        return;
    PickerKeyContext context = keyContext();
    // Another window of ours has the keyboard (the preview): what the
    // picker's own fields hold does not count.
    if (!m_window->isActiveWindow()) {
        context.textFocus = PickerTextFocus::none;
        context.focusInCard = false;
    }
    PickerKeyInput escape;
    escape.key = Qt::Key_Escape;
    applyKeyDecision(PickerKeyMapper::map(escape, context));
}

bool PickerWindow::questionShown() const
{
    return (m_model && m_model->dialogs().clearAllConfirmShown()) || (m_boardsTab && m_boardsTab->deleteConfirmBoard());
}

void PickerWindow::publishQuestion()
{
    if (m_services.dialogState)
        m_services.dialogState->setQuestionShown(questionShown());
}

void PickerWindow::shapeWindow(bool composited)
{
    if (composited) {
        m_window->clearMask();
        return;
    }
    // Without a compositor the corners outside the panel would show as
    // black: the window takes the panel's shape instead.
    QPainterPath panel;
    panel.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_window->size())), PickerView::cornerRadius,
                         PickerView::cornerRadius);
    m_window->setMask(QRegion(panel.toFillPolygon().toPolygon()));
}

void PickerWindow::fadeTo(qreal opacity, std::function<void()> done)
{
    if (m_fade)
        m_fade->stop();
    auto* animation = new QPropertyAnimation(m_window.get(), "windowOpacity", this);
    animation->setDuration(int(m_services.timings.fade.count()));
    animation->setStartValue(m_window->windowOpacity());
    animation->setEndValue(opacity);
    animation->setEasingCurve(opacity > 0.5 ? TimingCurves::easeOut() : TimingCurves::easeIn());
    if (done)
        connect(animation, &QPropertyAnimation::finished, this, std::move(done));
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PickerWindow::installMonitors()
{
    m_monitorsInstalled = true;
    if (m_services.pointerWatcher) {
        m_ownPresses->start();
        m_services.pointerWatcher->start();
    }
}

void PickerWindow::removeMonitors()
{
    if (!m_monitorsInstalled)
        return;
    m_monitorsInstalled = false;
    if (m_services.pointerWatcher)
        m_services.pointerWatcher->stop();
    m_ownPresses->stop();
}

QRect PickerWindow::panelGeometry() const
{
    // The window has no frame of the manager's: its own geometry is the
    // one to trust. Qt may keep frame margins it read while the manager
    // was still taking the window in (a 1x1 frame), and a click inside
    // would then count as outside.
    return m_window->geometry().marginsRemoved(m_window->shadowRoom());
}

bool PickerWindow::isOwnWorkingWindow(const QPoint& globalPos) const
{
    // A panel or dialog of ours that takes input (the board panel, a
    // preview, a file dialog) carries on the picker's work: a click there,
    // its title bar and close button included, is not a click outside.
    // Notices that never take the keyboard (the toast, the queue badge)
    // are not such windows.
    const auto working = [this](const QWindow* window) {
        return window && window->isVisible() && window != m_window->windowHandle()
               && !(window->flags() & (Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput));
    };
    if (working(QGuiApplication::topLevelAt(globalPos)))
        return true;
    // The window manager's frame lies outside the window itself.
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const QWindow* window) {
        return working(window) && !(window->flags() & Qt::FramelessWindowHint)
               && window->frameGeometry().contains(globalPos);
    });
}

void PickerWindow::handleOutsidePress(int button, QPoint globalPos, quint64 serverTime)
{
    if (!m_monitorsInstalled || button != 1)
        return;
    // The picker's own panel decides, not whichever window lies on top
    // there.
    if (!m_window->isVisible() || panelGeometry().contains(globalPos))
        return;
    // A press while one of our menus is open belongs to the menu, and so
    // does a press that reached any window of ours: the desktop-wide
    // report may come only after the menu has taken the click and closed.
    if (QApplication::activePopupWidget() || m_ownPresses->contains(serverTime))
        return;
    if (isOwnWorkingWindow(globalPos) || QApplication::activeModalWidget())
        return;
    // The program clicked into keeps the keyboard the click gave it.
    m_services.keyboard->userWentElsewhere();
    dismiss(QStringLiteral("click-outside"));
}

PickerKeyContext PickerWindow::keyContext() const
{
    PickerKeyContext context;
    context.textFocus = textFocusOf(m_window->focusWidget());
    context.searchComposing = m_view && m_view->isSearchComposing();
    context.dialogOpen = m_model && m_model->dialogs().anyEditorOpen();
    context.confirmationShown = m_model && m_model->dialogs().clearAllConfirmShown();
    if (m_model && m_navState->activeTab() == PickerTab::boards && m_boardsTab && m_boardsTab->deleteConfirmBoard())
        context.confirmationShown = true;
    context.previewShowing = m_services.isPreviewShowing && m_services.isPreviewShowing();
    context.focusInCard = m_view && m_view->isCardControl(m_window->focusWidget());
    context.focusOnButton = m_view && m_view->isPlaceButton(m_window->focusWidget());
    context.focusOnRowButton = m_view && m_view->rowButtonHasKeyboard();
    context.clearUndoOffered = m_model && m_model->clearToast().message() && m_model->clearToast().showsUndo();
    context.searchCanUndo = m_view && m_view->searchField()->isUndoAvailable();
    return context;
}

void PickerWindow::applyKeyDecision(const PickerKeyDecision& decision)
{
    switch (decision.command) {
    case PickerKeyCommand::none:
        break;
    case PickerKeyCommand::dismissNow:
        dismiss(QStringLiteral("esc"));
        break;
    case PickerKeyCommand::dismissSoon:
        QTimer::singleShot(0, this, [this] { dismiss(QStringLiteral("esc")); });
        break;
    case PickerKeyCommand::dismissDialogs:
        dismissDialogs();
        break;
    case PickerKeyCommand::dismissConfirmation:
        if (m_model)
            m_model->dialogs().setClearAllConfirmShown(false);
        if (m_boardsTab)
            m_boardsTab->cancelDelete();
        break;
    case PickerKeyCommand::closePreview:
        if (m_services.closePreviews)
            m_services.closePreviews();
        break;
    case PickerKeyCommand::flipSelectAll:
        m_navState->flipSelectAllTrigger();
        break;
    case PickerKeyCommand::flipPasteSelected:
        m_navState->flipPasteSelectedTrigger();
        break;
    case PickerKeyCommand::flipMerge:
        m_navState->flipMergeTrigger();
        break;
    case PickerKeyCommand::moveDown:
    case PickerKeyCommand::moveUp:
        // From a row's button the keyboard goes back to the rows.
        if (m_view)
            m_view->leaveRowButtons();
        m_navState->moveSelection(decision.command == PickerKeyCommand::moveDown ? +1 : -1);
        break;
    case PickerKeyCommand::sendAction:
        m_navState->sendKeyAction(decision.action);
        break;
    case PickerKeyCommand::focusCardFirst:
    case PickerKeyCommand::focusCardLast:
        if (m_view)
            FocusLoop::step(m_view->coveringDialog(), decision.command == PickerKeyCommand::focusCardFirst);
        break;
    case PickerKeyCommand::openItemMenu:
        // After the key event: a menu may run a loop of its own.
        if (m_view)
            QTimer::singleShot(0, m_view, &PickerView::openHighlightedRowMenu);
        break;
    case PickerKeyCommand::focusSearch:
        if (m_view)
            m_view->searchField()->setFocus(Qt::ShortcutFocusReason);
        break;
    case PickerKeyCommand::nextPlace:
    case PickerKeyCommand::previousPlace:
        if (m_view)
            m_view->stepKeyboardPlace(decision.command == PickerKeyCommand::nextPlace ? +1 : -1);
        break;
    case PickerKeyCommand::nextButton:
    case PickerKeyCommand::previousButton:
        if (m_view)
            m_view->stepPlaceButton(decision.command == PickerKeyCommand::nextButton ? +1 : -1);
        break;
    case PickerKeyCommand::pressButton:
        // After the key event: the button may open a menu or close the
        // picker.
        if (auto* button = qobject_cast<QAbstractButton*>(m_window->focusWidget()))
            QTimer::singleShot(0, button, &QAbstractButton::click);
        break;
    case PickerKeyCommand::nextRowButton:
    case PickerKeyCommand::previousRowButton:
        if (m_view)
            m_view->stepRowButton(decision.command == PickerKeyCommand::nextRowButton ? +1 : -1);
        break;
    case PickerKeyCommand::pressRowButton:
        if (m_view)
            QTimer::singleShot(0, m_view, &PickerView::pressRowButton);
        break;
    case PickerKeyCommand::removeRow:
        if (m_view)
            m_view->removeLitRow();
        break;
    case PickerKeyCommand::toggleRow:
        if (m_view)
            m_view->toggleLitRow();
        break;
    case PickerKeyCommand::undoClear:
        if (m_model)
            m_model->undoClear();
        break;
    }
}

// --- Hand-offs ---------------------------------------------------------------

void PickerWindow::handOffClose(quint64 closedAt)
{
    removeMonitors();
    m_window->markClosing();
    giveKeyboardBack();
    // A preview would stay on top of the window the paste goes to.
    if (m_services.closePreviews)
        m_services.closePreviews();
    // At once, without a fade: the paste must find the previous window in
    // front, not the picker fading over it.
    if (m_fade)
        m_fade->stop();
    m_window->hide();
    if (onDismiss)
        onDismiss(closedAt);
    m_previousApp.reset();
}

void PickerWindow::pastePick(const PasteboardPayload& payload)
{
    // Where the user was typing when the picker opened: told before the
    // picker goes and the keyboard with it.
    const KeyboardOwner::Place place = m_services.keyboard->whereTypingBeneath(m_window.get());
    // Joined to the paste line while the picker still has the keyboard:
    // what the user types from here on comes after the pick.
    const quint64 inputTime = lastInputTime();
    const std::vector<quint64> handedOn = m_paster ? m_paster(payload, place, inputTime) : std::vector<quint64>();
    if (m_keysAfterPaste)
        m_keysAfterPaste->handOn(handedOn, m_services.timings.keysAfterPick);
    handOffClose(inputTime);
}

void PickerWindow::selectItem(const ClipboardItem& item)
{
    // An item whose file is gone pastes nothing: the picker stays, for
    // another choice, and the store has told the user why.
    const std::optional<PasteboardPayload> payload = m_services.store->payloadToPaste(item);
    if (!payload)
        return;
    logClose(QStringLiteral("select"));
    pastePick(*payload);
}

void PickerWindow::selectMultipleItems(const QList<ClipboardItem>& items)
{
    if (items.isEmpty())
        return;
    const std::optional<PasteboardPayload> payload = m_services.store->payloadToPasteMultiple(items);
    if (!payload)
        return;
    logClose(QStringLiteral("select-multi"));
    pastePick(*payload);
}

void PickerWindow::mergeSelectedItems(const QList<ClipboardItem>& items)
{
    QList<ClipboardItem> texts;
    for (const ClipboardItem& item : items)
        if (item.isText())
            texts.append(item);
    if (texts.size() < 2 || !m_services.mergeItems)
        return;
    const std::optional<ClipboardItem> merged = m_services.mergeItems(texts, QStringLiteral("\n"));
    if (!merged)
        return;
    const QUuid id = merged->id;
    // The confirmation belongs to the showing of now: dropped when the
    // picker shows again before it fires.
    QTimer::singleShot(m_services.timings.mergeConfirmDelay, this, [this, id, showing = m_showing] {
        if (showing == m_showing)
            Q_EMIT actionConfirmed(id);
    });
}

void PickerWindow::startQueue(const QList<ClipboardItem>& items)
{
    if (items.isEmpty())
        return;
    if (m_services.startPasteQueue)
        m_services.startPasteQueue(items);
    handOffClose(lastInputTime());
    // No paste of our own: each Ctrl+V of the user takes the next item.
    if (m_services.showQueueBadge)
        m_services.showQueueBadge();
}

void PickerWindow::startBoardSession(const QList<ClipboardItem>& items)
{
    if (items.isEmpty())
        return;
    const BoardHandOff& board = m_services.board;
    const auto [loaded, skipped] =
        board.loadFromClipboardItems ? board.loadFromClipboardItems(items) : std::pair<int, int>{0, int(items.size())};
    const auto& problem = m_services.showProblem ? m_services.showProblem : m_services.showToast;
    if (loaded < 1) {
        // The picker stays, so the user can choose other items.
        if (problem)
            problem(QStringLiteral("Couldn't add any items to a board"));
        return;
    }
    if (board.start)
        board.start();
    handOffClose(lastInputTime());
    if (board.showPanel)
        board.showPanel();
    if (skipped > 0 && problem)
        problem(QStringLiteral("%1 item%2 couldn't be added").arg(skipped).arg(skipped == 1 ? QString() : QStringLiteral("s")));
}

} // namespace quorvane
