/*
 * Assembles the board panel and routes what happens in it. A column holds the header, the item
 * list or the empty state, the progress rows and the multi-select bar, while dialogs, rail and
 * resize handles float above it, placed by layOverlays(). Changes in m_state lead to
 * refreshBody(), which sets what is visible and then lays the overlays again. Closing, opening and
 * saving go through m_saveFlow, whose steps come back as dialog flags in m_state. Dropped and
 * picked files share handleDroppedUrl().
 */
#include "boards/ui/BoardOverlayView.h"

#include "boards/BoardDragMode.h"
#include "boards/BoardRowDrag.h"
#include "boards/BoardSaveFlow.h"
#include "boards/panel/BoardAddButton.h" // the empty board's add button is handed out as a QWidget
#include "boards/panel/BoardAddProgress.h"
#include "boards/panel/BoardCopyProgress.h"
#include "boards/panel/BoardOpenDialog.h"
#include "boards/panel/BoardDragRail.h"
#include "boards/panel/MoveOrCopyChoiceCard.h"
#include "boards/panel/BoardSaveLayer.h"

#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardEmptyState.h"
#include "boards/panel/BoardEditItemDialog.h"
#include "boards/panel/BoardLabelEditor.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/ui/BoardPanelHeader.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/ui/MultiSelectBar.h"
#include "boards/ui/WindowChromeHandles.h"
#include "platform/UserDefaults.h"
#include "store/ClipboardManager.h"
#include "store/ItemCategory.h"
#include "ui/AppNotifications.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QFileInfo>

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// A hairline half a pixel high, held 10 in from both ends, inside a widget 1 high.
class Separator : public QWidget {
public:
    explicit Separator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(10, 0, width() - 20, 0.5), Theme::glassSeparator());
    }
};

// The accent frame with "Drop to import" while files hover over a panel
// with items. It takes no clicks.
class DropHighlight : public QWidget {
public:
    explicit DropHighlight(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dropHighlight"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // 1.5 is half the 3 wide pen, so the frame's outer edge meets the widget's edge and is not
        // cut.
        shape.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
        painter.fillPath(shape, Theme::withOpacity(Theme::accent(), 0.08));
        painter.setPen(QPen(Theme::accent(), 3));
        painter.drawPath(shape);
        const QPixmap doc = SymbolIcons::pixmap(QStringLiteral("arrow.down.doc"), QSize(32, 32), Theme::accent(),
                                                devicePixelRatioF());
        // The symbol, the title and the hint make a block 80 high, centred on the panel. At a
        // height of 400 top is 160: the symbol takes 160 to 192, the title 200 to 220, the hint
        // 224 to 240.
        const int top = height() / 2 - 40;
        painter.drawPixmap(QPoint((width() - 32) / 2, top), doc);
        painter.setPen(Theme::accent());
        painter.setFont(Theme::font(14, QFont::DemiBold));
        painter.drawText(QRect(0, top + 40, width(), 20), Qt::AlignCenter, QStringLiteral("Drop to import"));
        painter.setPen(Theme::withOpacity(Theme::accent(), 0.7));
        painter.setFont(Theme::font(11));
        painter.drawText(QRect(0, top + 64, width(), 16), Qt::AlignCenter, QStringLiteral("Text, images, files, videos"));
    }
};

} // namespace

BoardOverlayView::~BoardOverlayView() = default;

// The session, defaults and thumbnails are dereferenced here and must be given. The library, the
// store and the callbacks tested before use may be missing. Order matters in the body: the widgets
// that refreshBody() and layOverlays() use without a null test must exist before either runs.
BoardOverlayView::BoardOverlayView(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_state(*services.session, services.library, this)
{
    setObjectName(QStringLiteral("boardOverlayView"));
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new BoardPanelHeader(m_state, this);
    column->addWidget(m_header);
    m_separator = new Separator(this);
    column->addWidget(m_separator);

    m_list = new BoardItemListView(m_state, *services.defaults, *services.thumbnails, this);
    column->addWidget(m_list, 1);
    m_empty = new BoardEmptyState(this);
    // The keyboard handed over by the window switcher lands in the list, or
    // on the first way to add an item to an empty board, else on the header.
    if (FocusableBoardPanel* panel = boardPanelOf(this))
        panel->setKeyboardEntry([this]() -> QWidget* {
            // A visible list may still have no entry to offer, and then the search goes on to the
            // empty state and the header.
            if (QWidget* entry = m_list->isVisible() ? m_list->keyboardEntry() : nullptr)
                return entry;
            if (m_empty->isVisible())
                return m_empty->addTextButton();
            return m_header->firstControl();
        });
    connect(m_empty, &BoardEmptyState::addTextRequested, this, &BoardOverlayView::presentAddText);
    connect(m_empty, &BoardEmptyState::addFileRequested, this, &BoardOverlayView::presentAddFilePicker);
    column->addWidget(m_empty, 1);
    // With no items and no active session both the list and the empty state are hidden. This
    // stretch then takes the free height and keeps the header at the top.
    column->addStretch(0);
    // Large files being copied in, under whichever of the two shows.
    if (services.library) {
        m_copyProgress = new BoardCopyProgress(services.library->copier(), this);
        column->addWidget(m_copyProgress);
    }
    // A long list of texts coming in, in steps.
    m_addProgress = new BoardAddProgress(m_state.session(), this);
    column->addWidget(m_addProgress);

    m_bar = new MultiSelectBar(m_state, this);
    column->addWidget(m_bar);

    // Not added to the column: it lies over the panel and gets its geometry from layOverlays().
    m_dropHighlight = new DropHighlight(this);
    m_dropHighlight->hide();

    AddTextDialog::Services addText;
    addText.addItems = [this](const QStringList& contents) { m_state.session().addItems(contents); };
    addText.chooseTextFile = [this] { return BoardTextFilePrompt(this, m_services.textFiles).chooseAndRead(); };
    addText.dialogs = &m_state;
    m_addText = new AddTextDialog(addText, this);
    m_addText->hide();
    // The dialog is typed into: the panel holds the keyboard while it shows.
    connect(m_addText, &AddTextDialog::keyboardWanted, this, [this](bool wanted) {
        // The dialog has just come or gone, and layOverlays() raises it just when it is visible.
        layOverlays();
        if (!wanted) {
            // A dialog that follows takes the keyboard over.
            if (m_state.currentDialog() == BoardPanelState::Dialog::none)
                if (FocusableBoardPanel* panel = boardPanelOf(this))
                    panel->returnBorrowedKeyboard();
            return;
        }
        // Asked for on the next turn: a dialog before this one that just
        // closed gives the keyboard back in this turn.
        QTimer::singleShot(0, m_addText, [this] {
            // The dialog may have been closed again before this turn came, and must not take the
            // keyboard then.
            if (!m_addText->isShowing())
                return;
            if (FocusableBoardPanel* panel = boardPanelOf(this))
                panel->takeKeyboard(m_addText->editor());
        });
    });
    m_list->setPreviewHandler(m_services.showPreview);

    // A row's label chip or "Edit label…" asks for the editor app-wide.
    m_labelEditor = new BoardLabelEditor(m_state, this);
    connect(&AppNotifications::shared(), &AppNotifications::boardShowLabelEditor, this,
            [this](const QUuid& itemId, const QString& existing) {
                m_labelEditor->present(itemId, existing);
                // After present(), not before it: layOverlays() raises the editor just while it is
                // visible.
                layOverlays();
            });

    // A text row's pencil or "Edit" opens the edit dialog on its item.
    BoardEditItemDialog::Services editItem;
    editItem.showToast = [this](const QString& text) {
        // Callbacks are looked up when they are needed, so one that is not set means no toast
        // rather than a call on an empty function.
        if (m_services.showToast)
            m_services.showToast(text);
    };
    m_editItem = new BoardEditItemDialog(m_state, editItem, this);
    connect(m_list, &BoardItemListView::editRequested, m_editItem, &BoardEditItemDialog::present);
    // Items dragged out of the list can go to another saved board.
    m_dragMode = new BoardDragMode({&m_state, services.library, services.keyboardModifiers,
                                    [this](const QString& text) {
                                        if (m_services.showToast)
                                            m_services.showToast(text);
                                    },
                                    [this](const QString& text) { showProblem(text); }},
                                   this);
    m_rail = new BoardDragRail(*m_dragMode, this);
    m_moveChoice = new MoveOrCopyChoiceDialog(*m_dragMode, m_state, this);
    // A drag starts with the list's signal but ends by the app-wide one, so the end does not
    // depend on the list.
    connect(m_list, &BoardItemListView::dragStarted, m_dragMode, &BoardDragMode::beginItemDrag);
    connect(&AppNotifications::shared(), &AppNotifications::boardDragEnded, m_dragMode, &BoardDragMode::dragFinished);
    // The choice card comes or goes with the pending choice, and has to be sized and raised over
    // the list.
    connect(m_dragMode, &BoardDragMode::pendingChoiceChanged, this, &BoardOverlayView::layOverlays);

    // One handle for each of the four edges and four corners. They are placed and raised in
    // layOverlays().
    for (ResizeEdge edge : {ResizeEdge::top, ResizeEdge::bottom, ResizeEdge::left, ResizeEdge::right,
                            ResizeEdge::topLeft, ResizeEdge::topRight, ResizeEdge::bottomLeft, ResizeEdge::bottomRight})
        m_handles.append(new WindowResizeHandle(edge, this));

    m_saveLibrary = std::make_unique<BoardStoreSaveLibrary>(services.library);
    m_saveFlow = new BoardSaveFlow(*services.session, *m_saveLibrary,
                                   {[this] {
                                        if (m_services.onCloseMode)
                                            m_services.onCloseMode();
                                    },
                                    [this](const QString& text) {
                                        if (m_services.showToast)
                                            m_services.showToast(text);
                                    },
                                    [this](std::function<void(const Board&)> then) {
                                        if (m_services.importBoard)
                                            m_services.importBoard(std::move(then));
                                    }},
                                   this);
    m_saveLayer = new BoardSaveLayer(*m_saveFlow, this);
    m_openDialog = new BoardOpenDialog(m_state, *m_saveFlow, services.library, this);
    // Turns the flow's step into dialog flags. It starts from a copy of the present flags, so
    // those of dialogs outside the flow stay as they were. A failed save still counts as the save
    // dialog, while a step such as idle clears all four flags.
    connect(m_saveFlow, &BoardSaveFlow::stepChanged, this, [this] {
        const BoardSaveFlow::Step step = m_saveFlow->step();
        BoardPanelState::DialogFlags flags = m_state.dialogs();
        flags.save = step == BoardSaveFlow::Step::saveDialog || step == BoardSaveFlow::Step::saveFailed;
        flags.open = step == BoardSaveFlow::Step::openDialog;
        flags.closeConfirm = step == BoardSaveFlow::Step::closeConfirm;
        flags.openConfirm = step == BoardSaveFlow::Step::openConfirm;
        // Setting the flags can lead to refreshSaveLayerTurn(), which decides whether the question
        // must wait. layOverlays() comes after it and so reads the new m_saveLayerWaiting.
        m_state.setDialogs(flags);
        layOverlays();
        // The flow is done: what its cards took goes back unless a dialog
        // that waited behind it shows now and takes it over.
        if (step == BoardSaveFlow::Step::idle && m_state.currentDialog() == BoardPanelState::Dialog::none)
            if (FocusableBoardPanel* panel = boardPanelOf(this))
                panel->returnBorrowedKeyboard();
    });
    connect(&m_state, &BoardPanelState::dialogChanged, this, &BoardOverlayView::refreshSaveLayerTurn);

    connect(m_header, &BoardPanelHeader::backRequested, this, [this] {
        // The picker is asked for first, then the panel tries to close by the same way as the
        // close button, questions included.
        Q_EMIT AppNotifications::shared().openPickerOnBoardsTab();
        attemptClose();
    });
    connect(m_header, &BoardPanelHeader::openRequested, this, &BoardOverlayView::attemptOpen);
    connect(m_header, &BoardPanelHeader::saveRequested, this, &BoardOverlayView::presentSave);
    connect(m_header, &BoardPanelHeader::appearanceRequested, this, &BoardOverlayView::cycleAppearance);
    connect(m_header, &BoardPanelHeader::closeRequested, this, &BoardOverlayView::attemptClose);
    connect(m_header, &BoardPanelHeader::noticeRequested, this, [this](const QString& text) {
        if (m_services.showToast)
            m_services.showToast(text);
    });
    connect(m_list, &BoardItemListView::escapePressed, this, &BoardOverlayView::attemptClose);
    // A notice the toast reads out as it shows.
    connect(m_list, &BoardItemListView::announcement, this, [this](const QString& text) {
        if (m_services.showToast)
            m_services.showToast(text);
    });
    connect(m_list, &BoardItemListView::addTextRequested, this, &BoardOverlayView::presentAddText);
    connect(m_list, &BoardItemListView::addFileRequested, this, &BoardOverlayView::presentAddFilePicker);
    connect(m_bar, &MultiSelectBar::itemsRemoved, this, [this] {
        if (m_services.resizeToFitItems)
            m_services.resizeToFitItems();
    });
    // A paste goes to the program the user works in, whether a row was
    // clicked or a board key pressed: a field of the panel that holds the
    // keyboard (the search, say) gives it back before the paste lands.
    connect(services.session, &BoardSession::pasteStarted, this, [this] {
        if (FocusableBoardPanel* panel = boardPanelOf(this))
            panel->giveKeyboardBack();
    });
    // The board, the selection and a hovering file drop all bear on what is visible, so the three
    // share one refresh that works everything out anew.
    connect(&m_state, &BoardPanelState::boardChanged, this, &BoardOverlayView::refreshBody);
    connect(&m_state, &BoardPanelState::selectionChanged, this, &BoardOverlayView::refreshBody);
    connect(&m_state, &BoardPanelState::fileDropTargetedChanged, this, &BoardOverlayView::refreshBody);
    if (m_services.store)
        connect(m_services.store, &ClipboardManager::settingsChanged, this, &BoardOverlayView::refreshAppearance);
    // Connections bring later changes alone, so the state as it stands now is applied by hand.
    refreshAppearance();
    refreshBody();
    // Once on screen the panel grows to show its items.
    QTimer::singleShot(0, this, [this] {
        if (m_services.resizeToFitItems)
            m_services.resizeToFitItems();
    });
}

// Sets the visibility of the panel's parts from the session and m_state, without relying on what
// was shown before, so it can be called at any time after construction.
void BoardOverlayView::refreshBody()
{
    const BoardSession& session = m_state.session();
    const bool hasItems = !session.items().isEmpty();
    m_list->setVisible(hasItems);
    // The empty state needs an active session. Without one, and without items, neither it nor the
    // list shows.
    m_empty->setVisible(!hasItems && session.isActive());
    Transition::setShown(m_bar, hasItems && m_state.isMultiSelectMode(), 180, Transition::Entrance::fromBottom,
                         Transition::Exit::toBottom);
    // With items the frame is laid over the list. An empty board has no frame and shows the
    // hovering drop in its empty state instead.
    m_dropHighlight->setVisible(m_state.isFileDropTargeted() && hasItems);
    m_empty->setDropTargeted(m_state.isFileDropTargeted());
    const int count = int(session.items().size());
    // A negative m_lastItemCount means that no count has been seen yet, and asks for no resize.
    // Later a change from 3 to 5 items asks for one, while a refresh for a new selection, 5 to 5,
    // asks for none. The resize waits for the next turn, after this refresh is done.
    if (m_lastItemCount >= 0 && count != m_lastItemCount && m_services.resizeToFitItems) {
        QTimer::singleShot(0, this, [this] {
            if (m_services.resizeToFitItems)
                m_services.resizeToFitItems();
        });
    }
    m_lastItemCount = count;
    layOverlays();
}

QString BoardOverlayView::appearanceRaw() const
{
    // Without a store the panel counts as following the system.
    return m_services.store ? rawValue(m_services.store->settings().appearanceMode) : QStringLiteral("system");
}

void BoardOverlayView::refreshAppearance()
{
    const QString mode = appearanceRaw();
    PanelSymbolButton* button = m_header->appearanceButton();
    button->setSymbol(BoardPanelHeader::appearanceSymbol(mode));
    button->setToolTipText(BoardPanelHeader::appearanceToolTip(mode));
    // Painted at once, without waiting for the event loop as update() would.
    button->repaint();
}

// Goes round from system to light to dark and back to system. A value it does not know also leads
// to system, so the round cannot get stuck.
QString BoardOverlayView::nextAppearance(const QString& current)
{
    if (current == QLatin1String("system"))
        return QStringLiteral("light");
    if (current == QLatin1String("light"))
        return QStringLiteral("dark");
    return QStringLiteral("system");
}

void BoardOverlayView::cycleAppearance()
{
    if (!m_services.store)
        return;
    // A copy of the whole settings with one field changed, so the other settings go back as they
    // were.
    StoreSettings settings = m_services.store->settings();
    settings.appearanceMode = appearanceModeFromRaw(nextAppearance(appearanceRaw())).value_or(AppearanceMode::system);
    m_services.store->setSettings(settings);
    m_services.store->saveSettings();
    // The button shows the new setting at once, whatever else repaints later.
    refreshAppearance();
}

// Places the floating widgets and sets their stacking: a later raise() lies above an earlier one,
// so the order of the blocks is the order on screen, from the drop frame at the bottom to the
// resize handles on top. Call it when an overlay appears or the panel changes size. Overlays made
// later in the constructor are tested for null, while m_dropHighlight and m_addText are not.
void BoardOverlayView::layOverlays()
{
    const QSize size = this->size();
    m_dropHighlight->setGeometry(rect());
    m_dropHighlight->raise();
    m_addText->setGeometry(rect());
    if (m_addText->isVisible())
        m_addText->raise();
    if (m_labelEditor) {
        m_labelEditor->setGeometry(rect());
        if (m_labelEditor->isVisible())
            m_labelEditor->raise();
    }
    if (m_editItem) {
        m_editItem->setGeometry(rect());
        if (m_editItem->isVisible())
            m_editItem->raise();
    }
    // Raised but not sized here, unlike the dialogs around it.
    if (m_openDialog && m_openDialog->isShown())
        m_openDialog->raise();
    if (m_rail && m_rail->isVisible()) {
        // The rail gets a place of its own worked out from the panel's size, not the whole panel
        // as the dialogs do.
        m_rail->setGeometry(BoardDragRail::placement(size));
        m_rail->raise();
    }
    if (m_moveChoice) {
        m_moveChoice->setGeometry(rect());
        if (m_moveChoice->isVisible())
            m_moveChoice->raise();
    }
    // A waiting layer can still be visible while its hiding runs. Raising it then would put it
    // over the dialog it waits for.
    if (m_saveLayer && m_saveLayer->isVisible() && !m_saveLayerWaiting) {
        m_saveLayer->setGeometry(rect());
        m_saveLayer->raise();
    }
    // Raised last, so that the panel can be resized by its edges even while a dialog covers it.
    for (WindowResizeHandle* handle : std::as_const(m_handles)) {
        handle->setGeometry(WindowResizeHandle::placement(handle->edge(), size));
        handle->raise();
    }
}

// The close and open questions come after the edit dialog in the panel's
// order: asked while it is up (from the picker, say), a question waits
// behind it and comes, taking the keyboard, once it closes.
void BoardOverlayView::refreshSaveLayerTurn()
{
    const BoardPanelState::DialogFlags& flags = m_state.dialogs();
    const BoardPanelState::Dialog current = m_state.currentDialog();
    const bool asked = flags.closeConfirm || flags.openConfirm;
    // A question waits when its flag is set but another dialog is the current one. With
    // closeConfirm set during an edit, asked and waiting are both true; once the edit dialog
    // closes, closeConfirm becomes current and waiting turns false.
    const bool waiting = asked && current != BoardPanelState::Dialog::closeConfirm
                         && current != BoardPanelState::Dialog::openConfirm;
    // Just a change is acted on. A question that never had to wait ends here, and its layer is
    // left to the flow.
    if (waiting == m_saveLayerWaiting)
        return;
    m_saveLayerWaiting = waiting;
    if (waiting) {
        Transition::hide(m_saveLayer, 100);
        return;
    }
    // Answered or replaced meanwhile: the layer follows the flow by itself.
    if (!asked)
        return;
    // layOverlays() passes over the layer while it waits, so the panel may have been resized since
    // it was last placed.
    m_saveLayer->setGeometry(rect());
    Transition::show(m_saveLayer, 150);
    m_saveLayer->raise();
    // On the next turn: the dialog that just closed gives the keyboard back
    // in this one.
    QTimer::singleShot(0, m_saveLayer, [this] {
        // By the next turn the question may be waiting again, or its layer hidden or on its way
        // out. The keyboard must not go to it then.
        if (m_saveLayerWaiting || m_saveLayer->isHidden() || Transition::isLeaving(m_saveLayer))
            return;
        if (FocusableBoardPanel* panel = boardPanelOf(this))
            panel->takeKeyboard(m_saveLayer);
    });
}

void BoardOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlays are outside the layout, so nothing else fits them to the new size.
    layOverlays();
}

// Fills the window background, then the card colour over it, then draws the border. The white
// border fades downwards, from an alpha of 77 of 255 (about 30 percent) at the top to 13 (about 5
// percent) at the bottom. The inset of 0.5 puts the 1 wide line fully inside the panel. Outside
// dark mode a second border in the theme's colour goes over the same line.
void BoardOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    painter.fillRect(frame, Theme::windowBackground());
    painter.fillRect(frame, Theme::glassCardFill());
    QLinearGradient border(frame.topLeft(), frame.bottomLeft());
    border.setColorAt(0, QColor(255, 255, 255, 77));
    border.setColorAt(1, QColor(255, 255, 255, 13));
    painter.setPen(QPen(QBrush(border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!Theme::isDark()) {
        painter.setPen(QPen(Theme::cardBorder(), 1));
        painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void BoardOverlayView::changeEvent(QEvent* event)
{
    // Colours are read from the theme while painting, so a repaint is enough to pick up a new
    // palette.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

// Our own rows offer their files as addresses for other programs; dropped
// back onto the panel they would be imported again as copies of themselves.
static bool isFileDrop(const QMimeData* data)
{
    // A drag of ours is told by the class of its data, since its addresses look like those of
    // other programs.
    return data->hasUrls() && !qobject_cast<const BoardRowMimeData*>(data);
}

void BoardOverlayView::dragEnterEvent(QDragEnterEvent* event)
{
    // Left unaccepted, so the panel does not offer itself as a target for other data.
    if (!isFileDrop(event->mimeData()))
        return;
    m_state.setFileDropTargeted(true);
    event->acceptProposedAction();
}

void BoardOverlayView::dragLeaveEvent(QDragLeaveEvent*) { m_state.setFileDropTargeted(false); }

void BoardOverlayView::dropEvent(QDropEvent* event)
{
    // Cleared before the checks, because a drop ends the drag without a leave event and the frame
    // would otherwise stay.
    m_state.setFileDropTargeted(false);
    if (!isFileDrop(event->mimeData()))
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Copy, whatever the source proposed: the panel does not take over the original, so the source
    // must not be told that its file was moved.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The addresses are handled on the next turn, once the drop itself has returned, because
    // handling one may put up a question. The panel can go away between two files, so it is tested
    // before each: if it goes during the second of three, the third is skipped.
    QPointer<BoardOverlayView> self(this);
    QTimer::singleShot(0, this, [self, urls] {
        for (const QUrl& url : urls) {
            if (!self)
                return;
            self->handleDroppedUrl(url);
        }
    });
}

// Takes one file from a drop or from the picker. The router sorts it into a problem to report, a
// text for the add text dialog, or a file to add as an item.
void BoardOverlayView::handleDroppedUrl(const QUrl& url)
{
    const BoardDrop drop = BoardDropRouter::route(url);
    switch (drop.kind) {
    case BoardDrop::Kind::notLocal:
    case BoardDrop::Kind::folder:
    case BoardDrop::Kind::unreadable:
        showProblem(drop.problem());
        return;
    case BoardDrop::Kind::addText:
        // The text is not added straight away but put into the dialog. If reading gives nothing,
        // no dialog comes.
        if (const auto text = BoardTextFilePrompt(this, m_services.textFiles).read(drop.path))
            m_addText->presentWithFileText(*text);
        return;
    case BoardDrop::Kind::addAsset:
        break;
    }
    // Asked just when the router wants it and the size is known. A refusal ends quietly, with no
    // notice.
    if (drop.askBeforeImport && drop.size
        && !BoardFileImportPrompt(this, m_services.fileImport).confirmLargeFile(drop.path, *drop.size))
        return;
    // A large file is copied off the GUI thread, its progress shown below
    // the list; a copy that fails is told by the session.
    const bool added = m_state.session().addAssetItem(drop.type, drop.path, drop.mimeType, std::nullopt);
    if (!added)
        showProblem(BoardSession::notAddedNotice(QFileInfo(drop.path).fileName()));
}

// Prefers the callback for problems and falls back to the toast. With neither set, the text is not
// shown.
void BoardOverlayView::showProblem(const QString& text)
{
    if (m_services.showProblem)
        m_services.showProblem(text);
    else if (m_services.showToast)
        m_services.showToast(text);
}

void BoardOverlayView::presentAddText() { m_addText->present(); }

void BoardOverlayView::presentAddFilePicker()
{
    const QString path = BoardFileImportPrompt(this, m_services.fileImport).chooseFile();
    // A picked file takes the same way as a dropped one, with the same routing and size question.
    // An empty path means nothing was chosen.
    if (!path.isEmpty())
        handleDroppedUrl(QUrl::fromLocalFile(path));
}

// The shared way out for the header's back and close buttons, Escape in the list and Escape here.
// The flow decides whether the panel closes or a question comes first.
void BoardOverlayView::attemptClose() { m_saveFlow->attemptClose(); }

void BoardOverlayView::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so it does not stop a plain Escape. Shift+Escape still has a
    // modifier left and goes on to QWidget.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        attemptClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BoardOverlayView::attemptOpen()
{
    // Asked while m_state does not allow opening, the request is dropped and the flow keeps its
    // step.
    if (m_state.canOpen())
        m_saveFlow->attemptOpenDialog();
}

// Goes straight to the flow, without a check like the one in attemptOpen(). A change of step then
// comes back through the stepChanged handler in the constructor, which updates the flags and the
// overlays.
void BoardOverlayView::presentSave() { m_saveFlow->presentSaveDialog(); }

} // namespace quorvane
