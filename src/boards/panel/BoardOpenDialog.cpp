/*
 * Lists the saved boards in a card over the panel, from which one is opened or a file imported.
 * Visibility follows BoardPanelState: refresh() runs the opening or closing steps when the current
 * dialog changes. Clicks, Escape and the backdrop do not hide anything themselves but call the
 * save flow. rebuildRows() makes the rows anew from the library at each opening, and again when
 * the library changes while the dialog shows. A row's click carries only the board's id, which
 * open() looks up afresh. Without a library the list is empty, while importing and cancelling stay
 * connected.
 */
#include "boards/panel/BoardOpenDialog.h"

#include "boards/BoardMoveRules.h"
#include "boards/BoardPanelState.h"
#include "boards/BoardSaveFlow.h"
#include "boards/BoardStore.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/panel/BoardPanelControls.h"
#include "ui/ButtonKeys.h"
#include "ui/DialogButton.h"
#include "ui/GlassSeparator.h"
#include "ui/Transition.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int cardInset = 16;
constexpr int rowPadX = 10;
constexpr int rowPadY = 8;
constexpr int tileSize = 26;
constexpr int rowSpacing = 10;
constexpr int minTrailingSpace = 6;

// Both fonts are used for measuring in sizeHint() and for drawing in paintEvent(); the row's
// height fits its text only while the two agree.
QFont titleFont() { return Theme::font(13, QFont::DemiBold); }
QFont subtitleFont() { return Theme::font(11); }

// As high as its rows, up to the list's limit; beyond that it scrolls.
class BoardListArea : public QScrollArea {
public:
    explicit BoardListArea(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setMaximumHeight(BoardOpenDialog::maxListHeight);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tab stops at the boards themselves, not at the list around them.
        setFocusPolicy(Qt::NoFocus);
    }

    // QScrollArea bounds its own hint by the font size, so the height is taken from the rows
    // instead. rebuildRows() must announce a change with updateGeometry().
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width(), std::min(content.height(), BoardOpenDialog::maxListHeight)};
    }
    // Lets a low panel squeeze the list to at most 2 * 26 = 52 pixels, after which it scrolls; a
    // list shorter than that keeps its full height. placeCard() relies on this through the
    // layout's minimum size.
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 2 * tileSize)}; }
};

// The hairline between the list and the import row, 2 pixels clear of both.
class PaddedSeparator : public QWidget {
public:
    explicit PaddedSeparator(QWidget* parent)
        : QWidget(parent)
    {
        // Two clear pixels, one for the line, two clear pixels; paintEvent() therefore draws at y
        // = 2.
        setFixedHeight(4 + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        GlassSeparator::paint(painter, 0, 2, width());
    }
};

} // namespace

// --- Row ----------------------------------------------------------------------

BoardOpenRow::BoardOpenRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_subtitle(subtitle)
{
    // paintEvent() draws m_title itself; the button's text serves as the accessible name where
    // none is set.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the rows and Space or Return opens one; the pointer
    // gives no focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BoardOpenRow::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    // The texts or the tile, whichever is higher, set the height: fonts 16 and 14 high give 16 + 2
    // + 14 = 32, above the tile's 26, so the row is 32 + 16 = 48 high.
    const int texts = title.height() + 2 + subtitle.height();
    const int width = rowPadX + tileSize + rowSpacing
        + std::max(title.horizontalAdvance(m_title), subtitle.horizontalAdvance(m_subtitle)) + minTrailingSpace
        + rowPadX;
    return {width, std::max(tileSize, texts) + 2 * rowPadY};
}

QSize BoardOpenRow::minimumSizeHint() const
{
    // Leaves the text's width out, as paintEvent() shortens long texts with an ellipsis: 10 + 26 +
    // 10 + 6 + 10 = 62 pixels. A long board name thus cannot force the card wider.
    return {rowPadX + tileSize + rowSpacing + minTrailingSpace + rowPadX, sizeHint().height()};
}

void BoardOpenRow::keyPressEvent(QKeyEvent* event)
{
    // Keys that pressOnKey() does not take still reach the button's usual handling.
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void BoardOpenRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // A board reached by Tab below the list's fold scrolls into sight.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(this, 0, 0);
            // Stops at the nearest scroll area, which for a listed board is the list itself;
            // scroll areas further out stay where they are.
            break;
        }
}

void BoardOpenRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(face, 8, 8);
    // The same face whether or not the pointer is over it.
    painter.fillPath(shape, Theme::withOpacity(Theme::glassRowHover(), 0.5));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.7), 1.5));
        painter.drawPath(shape);
    }

    // Divided by 2.0 so that an odd height keeps its half pixel: 47 gives 10.5, where whole
    // numbers would give 10.
    const QRectF tile(rowPadX, (height() - tileSize) / 2.0, tileSize, tileSize);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 6, 6);
    painter.fillPath(tileShape, Theme::withOpacity(Theme::accent(), 0.12));
    const int symbolSize = 15; // a 13-point symbol's drawn box
    const QPixmap symbol = SymbolIcons::pixmap(m_symbol, QSize(symbolSize, symbolSize), Theme::accent(),
                                               devicePixelRatioF());
    painter.drawPixmap(QPointF(tile.center().x() - symbolSize / 2.0, tile.center().y() - symbolSize / 2.0), symbol);

    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics subtitleMetrics(subtitleFont());
    const int textLeft = rowPadX + tileSize + rowSpacing;
    // What remains beside the tile: a row 300 wide leaves 300 - 46 - 6 - 10 = 238. A narrower row
    // than the fixed parts gives 0, not a negative width.
    const int textWidth = std::max(0, width() - textLeft - minTrailingSpace - rowPadX);
    const int textHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = (height() - textHeight) / 2;
    painter.setFont(titleFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont());
    painter.setPen(Theme::metadataText());
    painter.drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
}

// --- Dialog -------------------------------------------------------------------

BoardOpenDialog::BoardOpenDialog(BoardPanelState& state, BoardSaveFlow& flow, BoardStore* library, QWidget* parent)
    : PanelDialogLayer(parent)
    , m_state(state)
    , m_flow(flow)
    , m_library(library)
    , m_shadow(12, QColor(0, 0, 0, 77), 18, QPoint(0, 6))
{
    setObjectName(QStringLiteral("boardOpenDialog"));
    setAccessibleName(QStringLiteral("Open Board"));
    // The dialog itself holds the focus while it shows, so Escape reaches it.
    setFocusPolicy(Qt::StrongFocus);
    QWidget::hide();

    m_card = new PanelDialogCard(this);
    auto* column = m_card->makeColumn(18, 12);
    auto* folder = new QLabel(m_card);
    // refresh() finds this label by its object name and uses it without a null check, so the name
    // has to match there. It has no picture until the first opening.
    folder->setObjectName(QStringLiteral("openDialogSymbol"));
    folder->setFixedSize(16, 16);
    QHBoxLayout* titleRow = PanelDialogCard::addTitleRow(column, folder, QStringLiteral("Open Board"), 8);
    m_count = new QLabel(m_card);
    m_count->setObjectName(QStringLiteral("savedBoardCount"));
    m_count->setFont(Theme::font(11, QFont::Medium));
    titleRow->addWidget(m_count);

    m_emptyNote = new QLabel(QStringLiteral("No saved boards yet.\nSave one, or import a .qvboard below."), m_card);
    m_emptyNote->setObjectName(QStringLiteral("noSavedBoards"));
    m_emptyNote->setFont(Theme::font(12));
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setContentsMargins(0, 24, 0, 24);
    column->addWidget(m_emptyNote);

    m_listArea = new BoardListArea(m_card);
    m_listArea->setObjectName(QStringLiteral("savedBoardList"));
    m_listArea->setAccessibleName(QStringLiteral("Saved boards"));
    auto* rows = new QWidget(m_listArea);
    m_rowColumn = new QVBoxLayout(rows);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(4);
    // The stretch stays last, since rebuildRows() inserts rows before it; it keeps a few rows
    // together at the top.
    m_rowColumn->addStretch(1);
    m_listArea->setWidget(rows);
    // Has to follow setWidget(), which turns background filling on for the widget it is given.
    rows->setAutoFillBackground(false); // the rows lie on the card
    column->addWidget(m_listArea);

    column->addWidget(new PaddedSeparator(m_card));

    m_importRow = new BoardOpenRow(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import Board\u2026"),
                                   QStringLiteral("Open a .qvboard file from disk"), m_card);
    m_importRow->setAccessibleName(QStringLiteral("Import Board\u2026"));
    m_importRow->setAccessibleDescription(QStringLiteral("Open a .qvboard file from disk"));
    connect(m_importRow, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::importBoardFromOpenDialog);
    column->addWidget(m_importRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, m_card);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancel, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::dismissOpenDialog);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    connect(&m_state, &BoardPanelState::dialogChanged, this, &BoardOpenDialog::refresh);
    if (m_library)
        connect(m_library, &BoardStore::boardsChanged, this, [this] {
            // While hidden nothing is rebuilt, because refresh() makes the rows anew at the next
            // opening.
            if (isShownAsWanted())
                rebuildRows();
        });
}

QString BoardOpenDialog::savedCountText(int boards) { return QString::number(boards) + QStringLiteral(" saved"); }

QString BoardOpenDialog::itemCountText(int items)
{
    return BoardMoveRules::itemCount(items);
}

void BoardOpenDialog::refresh()
{
    // The state serves several dialogs, so this can run with nothing changed for this one; the
    // rows and transitions are then left alone.
    const bool wanted = m_state.currentDialog() == BoardPanelState::Dialog::open;
    if (!switchShown(wanted))
        return;
    if (!wanted) {
        // Only the dialog's own closing gives the keyboard back, and only
        // when no other dialog follows; one that shows now takes it over.
        if (!m_state.dialogs().open && m_state.currentDialog() == BoardPanelState::Dialog::none)
            giveKeyboardBack();
        // A disabled card takes no clicks while it goes, so a second click cannot open another
        // board. The opening branch enables it again.
        m_card->setEnabled(false);
        Transition::hide(this, 100);
        return;
    }
    // Colours follow the appearance of the moment the card comes.
    auto* folder = m_card->findChild<QLabel*>(QStringLiteral("openDialogSymbol"));
    folder->setPixmap(SymbolIcons::pixmap(QStringLiteral("folder"), QSize(16, 16), Theme::metadataText(),
                                          devicePixelRatioF()));
    setLabelColour(m_count, Theme::metadataText());
    setLabelColour(m_emptyNote, Theme::metadataText());
    m_card->setEnabled(true);
    // The rows come before the final placeCard(), as the card's height depends on them.
    rebuildRows();
    coverParent();
    Transition::show(this, 150);
    raise();
    // Comes after coverParent(), because the card's size and position are worked out from this
    // layer's own size.
    placeCard();
    // The keyboard is asked for on the next turn, once the dialog shows.
    takeKeyboardNextTurn(this, [this] { return isShownAsWanted(); });
}

void BoardOpenDialog::rebuildRows()
{
    // A row may be the one whose click led here (opening a board stamps it
    // as used, which changes the library): rows go once the click is over.
    for (BoardOpenRow* row : std::as_const(m_rows)) {
        m_rowColumn->removeWidget(row);
        // deleteLater() leaves the row alive until control returns to the event loop, so it is
        // hidden now; otherwise it would still be seen among the new ones.
        row->hide();
        row->deleteLater();
    }
    // Cleared at once, as these pointers dangle as soon as the deferred deletion runs.
    m_rows.clear();
    const QList<Board> boards = m_library ? m_library->boards() : QList<Board>();
    m_count->setText(savedCountText(int(boards.size())));
    // Either the note or the list shows, not both. No library counts as no boards: "0 saved" and
    // the note.
    m_emptyNote->setVisible(boards.isEmpty());
    m_listArea->setVisible(!boards.isEmpty());
    QWidget* content = m_listArea->widget();
    int index = 0;
    for (const Board& board : boards) {
        const QString count = itemCountText(int(board.items.size()));
        auto* row = new BoardOpenRow(QStringLiteral("rectangle.on.rectangle.angled"), board.name, count, content);
        row->setAccessibleName(QStringLiteral("Open ") + board.name);
        row->setAccessibleDescription(count);
        // The id is copied for the click handler, since `board` refers into a local list that ends
        // with this method.
        const QUuid id = board.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { open(id); });
        m_rowColumn->insertWidget(index++, row);
        m_rows.append(row);
    }
    // New rows join the end of the window's focus chain: Tab goes down them
    // as they are listed, then to Import and Cancel.
    for (qsizetype i = 1; i < m_rows.size(); ++i)
        QWidget::setTabOrder(m_rows[i - 1], m_rows[i]);
    // With no boards there is no row to chain from, and Import and Cancel keep the places they
    // already have.
    if (!m_rows.isEmpty()) {
        QWidget::setTabOrder(m_rows.last(), m_importRow);
        QWidget::setTabOrder(m_importRow, m_cancel);
    }
    content->adjustSize();
    // The list's hint follows its rows, so the card's layout must be told that the old one is out
    // of date.
    m_listArea->updateGeometry();
    // At other times placing is left to refresh(), which does it once the layer covers its parent.
    if (isShownAsWanted())
        placeCard();
}

void BoardOpenDialog::open(const QUuid& boardId)
{
    // The board as the library holds it now, not as it was listed.
    const auto board = m_library ? m_library->board(boardId) : std::nullopt;
    // A board that left the library after it was listed gives nothing here, and the click has no
    // effect.
    if (board)
        m_flow.openBoard(*board);
}

void BoardOpenDialog::placeCard()
{
    const int cardWidth = std::max(0, width() - 2 * cardInset);
    QLayout* layout = m_card->layout();
    // Layouts cache their sizes. Measuring afresh takes in the rows just made and whether the note
    // or the list is visible.
    layout->invalidate();
    layout->activate();
    const int wanted = layout->totalSizeHint().height();
    // A panel 400 high allows 400 - 32 = 368, so a card wanting 500 gets 368 and the list scrolls;
    // one wanting 300 keeps 300. The layout's minimum wins over both limits, so in a very low
    // panel the card may reach into the inset or beyond.
    const int cardHeight = std::max(layout->totalMinimumSize().height(), std::min(wanted, height() - 2 * cardInset));
    m_card->setGeometry(cardInset, (height() - cardHeight) / 2, cardWidth, cardHeight);
    // The shadow is painted by this layer rather than by the card, so moving the card needs a
    // repaint here.
    update();
}

void BoardOpenDialog::paintBackdrop(QPainter& painter)
{
    // The backdrop goes first so that the shadow lies on it; the card, a child widget, is drawn
    // over both.
    PanelDialogLayer::paintBackdrop(painter);
    m_shadow.paint(painter, m_card->geometry());
}

void BoardOpenDialog::backdropPressed(QMouseEvent*)
{
    // The same slot as Cancel and Escape, so every way of cancelling takes one path through the
    // flow.
    m_flow.dismissOpenDialog();
}

void BoardOpenDialog::escapePressed()
{
    m_flow.dismissOpenDialog();
}

} // namespace quorvane
