/*
 * Builds one board's row, a header line with a folded list of items beneath it, and turns mouse,
 * keyboard, menu and drop input into calls on the shared BoardsTabModel. Name, pin mark, colour
 * and status text are set once while the header is built, and nothing here updates them
 * afterwards. The hovering, highlighted and drop-target flags decide the painted background, and
 * the first two also decide which buttons show. Calls into the model can end with the row itself
 * gone, so the handlers make them last or guard what follows.
 */
#include "boards/ui/BoardRowView.h"

#include "ui/MenuFocus.h"
#include "boards/ui/BoardItemLines.h"
#include "boards/ui/BoardRowAccessibility.h"
#include "boards/ui/BoardRowButton.h"
#include "boards/ui/BoardsTabModel.h"
#include "boards/ui/BoardsTabRules.h"
#include "ai/SnippetTranslateProgress.h"
#include "ui/ActivitySpinner.h"
#include "ui/ElidedLabel.h"
#include "ui/LabelChip.h"
#include "ui/SymbolView.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace {

// The board's icon on a tile of its colour.
class BoardIconTile : public QWidget {
public:
    BoardIconTile(QColor color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(24, 24);
        // Mouse events pass through the tile, so a press on it counts as a press on the header
        // line beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(m_color, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        const QPixmap symbol = SymbolIcons::pixmap(QStringLiteral("rectangle.on.rectangle.angled"), QSize(14, 14),
                                                   m_color, devicePixelRatioF());
        // Centres the symbol: (24 - 14) / 2 leaves 5 on each side.
        painter.drawPixmap(QPointF(5, 5), symbol);
    }

private:
    QColor m_color;
};

// A menu entry's symbol in the text colour.
QIcon menuSymbol(const QString& name)
{
    return QIcon(SymbolIcons::pixmap(name, QSize(16, 16), Theme::primaryText(), 2));
}

// A filled oval in the colour; kept in colour in the menu.
QIcon swatch(const QColor& color)
{
    // At a ratio of 2, 28 device pixels are 14 logical ones, so the 12-wide oval drawn from 1,1
    // keeps a margin of 1 all round.
    QPixmap pixmap(28, 28);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined; without this fill the corners around the oval could
    // show stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    return QIcon(pixmap);
}

} // namespace

// dragSource is the widget whose drags count as coming from this row's own list; it may be null,
// and then fromOwnList answers false for every drag.
BoardRowView::BoardRowView(BoardsTabModel& model, const Board& board, QWidget* dragSource, QWidget* parent)
    : QWidget(parent), m_model(model), m_board(board), m_dragSource(dragSource)
{
    // Before anything is announced of the row, which makes its interface.
    installBoardsTabRowAccessibility();
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(board.name);
    setAccessibleDescription(BoardsTabRules::boardSubtitle(board));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates m_header, which the next line adds to the layout. It has to come first there, as
    // setExpanded later appends the item list below it.
    buildHeader();
    layout->addWidget(m_header);
}

QColor BoardRowView::boardColor() const
{
    // A board without a colour of its own takes the theme's accent.
    return m_board.accentColor ? accentColorValue(*m_board.accentColor) : Theme::accent();
}

// Lays out, from left to right, the grip, the icon tile, the name above the status text, and the
// four buttons. The name line and the rename field share one place in the column, and one of them
// is hidden while the other shows.
void BoardRowView::buildHeader()
{
    m_header = new QWidget(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);

    auto* handle = new SymbolView(QStringLiteral("line.3.horizontal"),
                                  Theme::withOpacity(Theme::metadataText(), 0.4), 10, 0, m_header);
    // Two places depend on this name: setHovering finds the grip by it, and the accessibility
    // factory recognises the grip by it together with its place two levels below the row. Renaming
    // the grip or nesting it deeper would break both.
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(12, 24);
    handle->setToolTip(QStringLiteral("Drag to reorder"));
    handle->setAccessibleName(handle->toolTip());
    handle->setCursor(Qt::OpenHandCursor);
    row->addWidget(handle);
    row->addWidget(new BoardIconTile(boardColor(), m_header));

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_nameLine = new QWidget(m_header);
    m_nameLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* nameLine = new QHBoxLayout(m_nameLine);
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(5);
    auto* name = new ElidedLabel(m_board.name, Theme::font(13, QFont::DemiBold), Theme::primaryText(), m_nameLine);
    name->setObjectName(QStringLiteral("boardName"));
    nameLine->addWidget(name, 0);
    if (m_board.isPinned) {
        auto* mark = new SymbolView(QStringLiteral("star.fill"), Theme::warning(), 9, 0, m_nameLine);
        mark->setObjectName(QStringLiteral("pinMark"));
        nameLine->addWidget(mark, 0);
    }
    // Takes up the spare width, so the pin mark stays beside the name instead of moving to the
    // right edge.
    nameLine->addStretch(1);
    column->addWidget(m_nameLine);

    m_renameField = new WatchedPasteLineEdit(m_header);
    m_renameField->setObjectName(QStringLiteral("renameField"));
    m_renameField->setAccessibleName(QStringLiteral("Board name"));
    m_renameField->setFrame(false);
    m_renameField->setFont(Theme::font(13, QFont::DemiBold));
    // Rows are rebuilt when the appearance changes, so fixed colours do.
    m_renameField->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 4px;"
                                                " padding: 2px 5px; }")
                                     .arg(Theme::glassInputFill().name(), Theme::primaryText().name()));
    m_renameField->hide();
    // Return and a loss of focus both end the editing; the second finds it
    // ended already.
    connect(m_renameField, &QLineEdit::editingFinished, this, &BoardRowView::commitRename);
    column->addWidget(m_renameField);

    // Progress text with a spinner takes the place of the subtitle while the model reports a
    // translation for this board. The text label has the same object name in both branches, so a
    // lookup by name finds whichever was made.
    if (const std::optional<QString> progress = m_model.translateProgress(m_board)) {
        auto* status = new QWidget(m_header);
        status->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* line = new QHBoxLayout(status);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        line->addWidget(new ActivitySpinner(11, status));
        auto* text = new ElidedLabel(*progress, Theme::font(11, QFont::Medium), Theme::accent(), status);
        text->setObjectName(QStringLiteral("boardStatus"));
        line->addWidget(text, 1);
        column->addWidget(status);
    } else {
        auto* subtitle = new ElidedLabel(BoardsTabRules::boardSubtitle(m_board), Theme::font(11),
                                         Theme::metadataText(), m_header);
        subtitle->setObjectName(QStringLiteral("boardStatus"));
        column->addWidget(subtitle);
    }
    row->addLayout(column, 1);
    row->addSpacing(6);

    const bool pinned = m_board.isPinned;
    // Both colour lambdas capture nothing, so the conditional can turn them into function pointers
    // of one type. A capture in either would stop this compiling.
    m_pin = new BoardRowButton(pinned ? QStringLiteral("star.fill") : QStringLiteral("star"), 10,
                               pinned ? [] { return Theme::warning(); } : [] { return Theme::metadataText(); },
                               m_header);
    m_pin->setToolTip(pinned ? QStringLiteral("Unpin from top") : QStringLiteral("Pin to top"));
    connect(m_pin, &QAbstractButton::clicked, this, [this] { m_model.togglePinned(m_board); });
    m_renameButton = new BoardRowButton(QStringLiteral("pencil"), 10, [] { return Theme::metadataText(); }, m_header);
    m_renameButton->setToolTip(QStringLiteral("Rename board"));
    connect(m_renameButton, &QAbstractButton::clicked, this, &BoardRowView::startRename);
    m_delete = new BoardRowButton(QStringLiteral("trash"), 10, [] { return Theme::withOpacity(Theme::danger(), 0.9); },
                                  m_header);
    m_delete->setToolTip(QStringLiteral("Delete board"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_model.requestDelete(m_board); });
    m_expand = new BoardRowButton(QStringLiteral("chevron.down"), 10, [] { return Theme::metadataText(); }, m_header);
    m_expand->setToolTip(QStringLiteral("Show items"));
    connect(m_expand, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    for (BoardRowButton* button : {m_pin, m_renameButton, m_delete}) {
        // Hidden until the pointer is over the row, without moving the rest.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->hide();
        row->addWidget(button);
    }
    // Left out of the loop above, so the chevron shows without hovering or highlighting.
    row->addWidget(m_expand);
}

// Returns early when nothing changes, so expandedChanged is emitted only for a real change and a
// listener that sets the same value again ends there. Folding only hides the item list, and the
// next unfolding reuses it.
void BoardRowView::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_expand->setRotation(expanded ? 180 : 0);
    m_expand->setToolTip(expanded ? QStringLiteral("Hide items") : QStringLiteral("Show items"));
    if (expanded && !m_items) {
        // Made when first shown: folded, a board costs its row nothing.
        m_items = new BoardItemLines(m_board.items, this);
        // Kept hidden until it is in the layout; the setVisible call below then shows it in its
        // place.
        m_items->hide();
        layout()->addWidget(m_items);
    }
    if (m_items)
        m_items->setVisible(expanded);
    Q_EMIT expandedChanged(expanded);
}

void BoardRowView::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    // The buttons depend on this flag too, so they must be brought up to date along with the
    // background.
    showHoverButtons();
    update();
}

// Must follow each change of m_hovering or m_highlighted. Since either is enough, a highlighted
// row keeps its buttons when the pointer leaves it.
void BoardRowView::showHoverButtons()
{
    // Under the pointer, or the keyboard's row, whose buttons it reaches.
    for (BoardRowButton* button : {m_pin, m_renameButton, m_delete})
        button->setVisible(m_hovering || m_highlighted);
}

// Lists the buttons the keyboard can step through, in the order they are laid out. It asks
// isHidden, not isVisible, because that tells whether the button itself was hidden, whatever the
// state of the window around it. A row neither hovered nor highlighted gives only the chevron;
// otherwise there are all four.
QList<QAbstractButton*> BoardRowView::keyboardButtons() const
{
    QList<QAbstractButton*> out;
    for (BoardRowButton* button : {m_pin, m_renameButton, m_delete, m_expand})
        if (!button->isHidden())
            out.append(button);
    return out;
}

// Swaps the name line for the field, filled with the current name. The edit's state is kept in
// m_rename, which mouseReleaseEvent asks so that a click during a rename doesn't open the board.
void BoardRowView::startRename()
{
    m_rename.start(m_board.name);
    m_renameField->setText(m_board.name);
    m_nameLine->hide();
    m_renameField->show();
    QPointer<QLineEdit> field = m_renameField;
    // Focus once the field is laid out and on screen.
    QTimer::singleShot(0, m_renameField, [field] {
        // The rename may have ended before this runs; a field already hidden must not take the
        // focus.
        if (field && field->isVisible()) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    });
}

// Ends the rename, possibly twice for one edit. m_rename.commit comes before the field is hidden,
// because hiding a focused field takes its focus away and can bring control back here; by then the
// edit is already closed.
void BoardRowView::commitRename()
{
    const std::optional<QString> name = m_rename.commit(m_renameField->text());
    if (!m_renameField->isHidden()) {
        m_renameField->hide();
        m_nameLine->show();
    }
    // Without a value from m_rename, the model isn't called. The call comes last because a change
    // in the model may take this row away, and no member is used after it.
    if (name)
        m_model.renameBoard(m_board, *name);
}

// Builds a fresh menu at each call, so ticks, pin wording and languages match the board and model
// at that moment. The handlers run later, when an entry is chosen, and are tied to the menu or
// submenu that holds them.
std::unique_ptr<QMenu> BoardRowView::buildMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setAccessibleName(m_board.name);
    // The handlers capture this copy and the model pointer instead of the row, so they don't need
    // the row to be there still when they run.
    const Board board = m_board;
    BoardsTabModel* model = &m_model;
    // Rename is the one entry that needs the row itself, for its field; the guarded pointer turns
    // it into a no-op once the row is gone.
    QPointer<BoardRowView> self(this);
    QObject::connect(menu->addAction(menuSymbol(QStringLiteral("rectangle.on.rectangle.angled")), QStringLiteral("Open")),
                     &QAction::triggered, menu.get(), [model, board] { model->openBoard(board); });
    QObject::connect(menu->addAction(menuSymbol(board.isPinned ? QStringLiteral("star.slash") : QStringLiteral("star")),
                                     board.isPinned ? QStringLiteral("Unpin from top") : QStringLiteral("Pin to top")),
                     &QAction::triggered, menu.get(), [model, board] { model->togglePinned(board); });
    QObject::connect(menu->addAction(menuSymbol(QStringLiteral("doc.on.doc")), QStringLiteral("Duplicate")),
                     &QAction::triggered, menu.get(), [model, board] {
                         // Callbacks are optional, and an empty std::function throws when called,
                         // hence the test here and in the handlers for languages and export.
                         if (model->callbacks().onDuplicateBoard)
                             model->callbacks().onDuplicateBoard(board);
                     });
    if (model->canTranslate()) {
        QMenu* translate = menu->addMenu(menuSymbol(QStringLiteral("globe")), QStringLiteral("Translate to\u2026"));
        const QStringList favorites = model->callbacks().translateFavorites;
        // A disabled entry explains the empty list; the loop below then adds nothing, and Manage
        // Languages still follows the separator.
        if (favorites.isEmpty())
            translate->addAction(QStringLiteral("No languages added yet"))->setEnabled(false);
        for (const QString& code : favorites)
            QObject::connect(translate->addAction(languageDisplayName(code)), &QAction::triggered, translate,
                             [model, board, code] { model->callbacks().onTranslateBoard(board, code); });
        translate->addSeparator();
        QObject::connect(translate->addAction(QStringLiteral("Manage Languages\u2026")), &QAction::triggered, translate,
                         [model] {
                             if (model->callbacks().onManageLanguages)
                                 model->callbacks().onManageLanguages();
                         });
    }
    QObject::connect(menu->addAction(menuSymbol(QStringLiteral("pencil")), QStringLiteral("Rename\u2026")),
                     &QAction::triggered, menu.get(), [self] {
                         if (self)
                             self->startRename();
                     });
    QMenu* colors = menu->addMenu(menuSymbol(QStringLiteral("paintpalette")), QStringLiteral("Color"));
    // Ticks the entry equal to the board's colour. Both sides are optionals, so for a board
    // without one, nullopt equals nullopt and "Default" gets the tick. Capturing board by
    // reference is enough, as this runs only while the menu is being built.
    const auto colorTitle = [&board](const std::optional<BoardAccentColor>& entry) {
        const QString title = entry ? displayName(*entry) : QStringLiteral("Default");
        return entry == board.accentColor ? title + QStringLiteral(" \u2713") : title;
    };
    for (const BoardAccentColor color : allBoardAccentColors())
        QObject::connect(colors->addAction(swatch(accentColorValue(color)), colorTitle(color)),
                         &QAction::triggered, colors, [model, board, color] { model->setAccentColor(board, color); });
    colors->addSeparator();
    QObject::connect(colors->addAction(menuSymbol(QStringLiteral("circle.dotted")), colorTitle(std::nullopt)),
                     &QAction::triggered, colors, [model, board] { model->setAccentColor(board, std::nullopt); });
    menu->addSeparator();
    QObject::connect(menu->addAction(menuSymbol(QStringLiteral("square.and.arrow.up")), QStringLiteral("Export\u2026")),
                     &QAction::triggered, menu.get(), [model, board] {
                         if (model->callbacks().onExportBoard)
                             model->callbacks().onExportBoard(board);
                     });
    menu->addSeparator();
    QAction* remove = menu->addAction(menuSymbol(QStringLiteral("trash")), QStringLiteral("Delete"));
    QObject::connect(remove, &QAction::triggered, menu.get(), [model, board] { model->requestDelete(board); });
    return menu;
}

void BoardRowView::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    showHoverButtons();
    // Strengthens the grip from 0.4 to 0.9 opacity under the pointer; 0.4 is also what buildHeader
    // gives it, so the two should be changed together.
    if (auto* handle = m_header->findChild<SymbolView*>(QStringLiteral("dragHandle")))
        handle->setColor(Theme::withOpacity(Theme::metadataText(), hovering ? 0.9 : 0.4));
    update();
}

void BoardRowView::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

// Moving onto a child widget sends the row no leave event, so the buttons stay shown while the
// pointer is on its way to them.
void BoardRowView::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

// Remembers where a left press landed, in row coordinates, for the move and release handlers to
// tell a drag from a click. A press on one of the buttons is taken by that button and never gets
// here.
void BoardRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void BoardRowView::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: with a threshold of 10, moving 6 across and 4 down
    // starts a drag, while 5 and 4 does not.
    if (m_pressPos && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const QPoint hotSpot = *m_pressPos;
        // Cleared before the signal, so further moves can't start a second drag and the release
        // that ends this one isn't taken for a click.
        m_pressPos.reset();
        Q_EMIT dragStarted(m_board, hotSpot);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void BoardRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // Must be read before the reset below. It is false when a drag has started, since
    // mouseMoveEvent has already cleared the position.
    const bool click = m_pressPos && event->button() == Qt::LeftButton;
    m_pressPos.reset();
    // Only the header line opens the board; the item list takes no clicks.
    if (click && m_header->geometry().contains(event->position().toPoint()) && !m_rename.isRenaming()) {
        // Opening the board may close the window that holds this row, so the handler returns at
        // once.
        open();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void BoardRowView::open()
{
    m_model.openBoard(m_board);
}

// Shows the same menu as a right click, placed at the row instead of the pointer, for callers that
// have no mouse position.
void BoardRowView::showMenuAtRow()
{
    QMenu* menu = buildMenu().release();
    // popup returns at once, while the menu is still open, so the unique_ptr gives up the menu
    // above and it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the menu's corner within the header: a header 40 high gives min(39, 28) = 28, and one
    // 24 high gives 23.
    menu->popup(m_header->mapToGlobal(QPoint(40, std::min(m_header->height() - 1, 28))));
    MenuFocus::activateFirstEntry(*menu);
}

void BoardRowView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = buildMenu();
    QPointer<BoardRowView> self(this);
    menu->exec(event->globalPos());
    // The row may have gone with a change the menu made.
    if (self)
        menu.reset();
    else
        menu.release()->deleteLater();
}

bool BoardRowView::fromOwnList(const QDropEvent* event) const
{
    // source() is null for a drag from another application. Without the first test, a row with no
    // drag source would match null with null and take such a drag for its own.
    return m_dragSource && event->source() == m_dragSource;
}

// Only an accepted drag marks the row as a drop target. The mark is cleared again by
// dragLeaveEvent or dropEvent, whichever ends the drag over this row.
void BoardRowView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_model.drag().accepts(event->mimeData(), fromOwnList(event))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_dropTarget = true;
    update();
}

void BoardRowView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropTarget = false;
    update();
    QWidget::dragLeaveEvent(event);
}

void BoardRowView::dropEvent(QDropEvent* event)
{
    // A drop isn't followed by a leave event, so the mark is cleared here. This is done before
    // dropOn, which may change the list; after that call only the event is used.
    m_dropTarget = false;
    update();
    if (m_model.dropOn(event->mimeData(), fromOwnList(event), m_board.id)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BoardRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5-wide outline drawn below, so the stroke covers 0 to 1.5 from each
    // edge and isn't clipped by the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill = Qt::transparent;
    // One fill is chosen, in order of precedence: a drop target hides the highlight, and the
    // highlight hides the hover colour. With none of them set, the fill stays transparent.
    if (m_dropTarget)
        fill = Theme::withOpacity(Theme::accent(), 0.12);
    else if (m_highlighted)
        fill = Theme::glassRowSelected();
    else if (m_hovering)
        fill = Theme::glassRowHover();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 8, 8);
    if (m_dropTarget) {
        painter.setPen(QPen(Theme::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 8, 8);
    }
}

} // namespace quorvane
