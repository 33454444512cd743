/*
 * Asks whether items dropped on another board are to be moved or copied, with a card over a dimmed
 * backdrop. The dialog shows only while the panel state names this question and the drag mode
 * holds a pending drop, and refresh() settles that on a change of either. The card answers nothing
 * itself: its signals go to the drag mode, and the dialog hides once a later refresh() finds the
 * question gone. A drag of the card's header changes the card's offset, which the dialog adds when
 * it places the card. Return, Escape and a press on the backdrop are answered by the dialog, so it
 * holds the focus and not the buttons.
 */
#include "boards/panel/MoveOrCopyChoiceCard.h"

#include "boards/BoardDragMode.h"
#include "boards/BoardPanelState.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/TargetBoardCard.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/SymbolIcons.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
// The gap to the backdrop's right edge. Like the vertical inset below, it sets the resting place
// only: a drag may take the card past both.
constexpr int trailingInset = 18;
constexpr int verticalInset = 56;

// The board's tile at the card's size.
class TileView : public QWidget {
public:
    TileView(const QColor& tint, QWidget* parent)
        : QWidget(parent)
        , m_tint(tint)
    {
        setFixedSize(42, 42);
        // Presses on the tile fall through to the header beneath, so that the card can be dragged
        // by it too.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBoardTile(painter, QRectF(rect()), m_tint, 9, 18, devicePixelRatioF());
    }

private:
    QColor m_tint;
};

} // namespace

// --- ChoiceButton -----------------------------------------------------------------

ChoiceButton::ChoiceButton(const QString& symbol, const QString& text, bool prominent, const QString& toolTip,
                           QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_prominent(prominent)
{
    setText(text);
    setAccessibleName(text);
    setToolTip(toolTip);
    setAccessibleDescription(toolTip);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it is, so the dialog's keyPressEvent() goes on hearing
    // Return.
    setFocusPolicy(Qt::NoFocus);
}

// Padding on both sides, an icon of 11, a gap of 6 and the text. With a text 30 wide the prominent
// button asks for 2 * 22 + 11 + 6 + 30 = 91, the other for 83. paintEvent() uses the same 11 and
// 6, so they must change together.
QSize ChoiceButton::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(13, QFont::DemiBold));
    const int padX = m_prominent ? 22 : 18;
    return {2 * padX + 11 + 6 + metrics.horizontalAdvance(text()), metrics.height() + 20};
}

void ChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the 0.5 pen's width on each side, so that the outline is not cut off at the widget's
    // edge.
    const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QColor ink = Theme::primaryText();
    if (m_prominent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        ink = Qt::white;
    } else {
        painter.setPen(QPen(Theme::glassSeparator(), 0.5));
        painter.setBrush(Theme::glassBadgeFill());
    }
    painter.drawRoundedRect(frame, 8, 8);
    if (isDown())
        ink = Theme::withOpacity(ink, 0.7);
    const QFont font = Theme::font(13, QFont::DemiBold);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // Icon, gap and text are centred as one. At a width of 91 and a text of 30 this gives (91 -
    // 47) / 2 = 22, the padding of sizeHint(); a wider button shares the rest out evenly.
    const int left = (width() - (11 + 6 + textWidth)) / 2;
    painter.drawPixmap(QPoint(left, (height() - 11) / 2),
                       SymbolIcons::pixmap(m_symbol, QSize(11, 11), ink, devicePixelRatioF()));
    painter.setPen(ink);
    painter.setFont(font);
    // 17 is the icon's 11 and the gap's 6. The 2 added to the width leave room for a last letter
    // that reaches past its advance.
    painter.drawText(QRect(left + 17, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// --- MoveOrCopyChoiceCard -----------------------------------------------------------

MoveOrCopyChoiceCard::MoveOrCopyChoiceCard(const BoardOverlayMoveChoiceContext& pending, QWidget* parent)
    : QWidget(parent)
    , m_pending(pending)
{
    setObjectName(QStringLiteral("moveOrCopyChoiceCard"));
    setAccessibleName(headerTitle());
    // The width must be fixed: the subtitle is shortened to it once, here, and placeCard() asks
    // for the height that belongs to it.
    setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    m_handle = new QWidget(this);
    m_handle->setObjectName(QStringLiteral("moveOrCopyHandle"));
    m_handle->setCursor(Qt::OpenHandCursor);
    // The handle is a plain widget with no drag handling of its own; eventFilter() sees its mouse
    // events first.
    m_handle->installEventFilter(this);
    auto* header = new QHBoxLayout(m_handle);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    header->addWidget(new TileView(boardTint(pending.targetBoard), m_handle), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    m_title = new QLabel(headerTitle(), m_handle);
    m_title->setFont(Theme::font(15, QFont::DemiBold));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelColour(m_title, Theme::primaryText());
    // At most two lines of title.
    m_title->setMaximumHeight(2 * QFontMetrics(m_title->font()).lineSpacing() + 2);
    titles->addWidget(m_title);
    m_subtitle = new QLabel(m_handle);
    m_subtitle->setFont(Theme::font(12));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelColour(m_subtitle, Theme::metadataText());
    // Only a single item with a label is named. Otherwise the subtitle is hidden and takes no room
    // in the header.
    if (pending.itemCount == 1 && pending.firstItemLabel) {
        const QString quoted = QStringLiteral("\u201C") + *pending.firstItemLabel + QStringLiteral("\u201D");
        // One line, cut at the end; the card's width is fixed.
        const int room = cardWidth - 2 * 18 - 42 - 12 - 4 - 24 - 12;
        // The room is the card's width less 130: both margins (36), the tile (42), the close
        // button (24) and the gaps between them (12, 4 and 12). A change to the header's layout
        // has to be carried into that sum.
        m_subtitle->setText(QFontMetrics(m_subtitle->font()).elidedText(quoted, Qt::ElideRight, room));
        // The whole label, since the text shown may have lost its end.
        m_subtitle->setAccessibleName(quoted);
    } else {
        m_subtitle->hide();
    }
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    header->addSpacing(4);
    m_close = new PanelSymbolButton(QStringLiteral("xmark"), 10, QStringLiteral("Cancel"), m_handle);
    m_close->setCircle(true);
    m_close->setFixedSize(24, 24);
    connect(m_close, &QAbstractButton::clicked, this, &MoveOrCopyChoiceCard::cancelled);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(m_handle);

    column->addWidget(new GlassSeparator(this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    const QString where = QStringLiteral("\u201C") + pending.targetBoard.name + QStringLiteral("\u201D");
    m_copy = new ChoiceButton(QStringLiteral("plus.square.on.square"), QStringLiteral("Copy"), false,
                              QStringLiteral("Copy to ") + where + QStringLiteral(", keeping them here"), this);
    // Move has the filled look because Return chooses it in the dialog's keyPressEvent(); the two
    // have to agree.
    m_move = new ChoiceButton(QStringLiteral("arrow.right"), QStringLiteral("Move"), true,
                              QStringLiteral("Move to ") + where, this);
    connect(m_copy, &QAbstractButton::clicked, this, &MoveOrCopyChoiceCard::copyChosen);
    connect(m_move, &QAbstractButton::clicked, this, &MoveOrCopyChoiceCard::moveChosen);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_move);
    column->addLayout(buttons);

    auto* hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(0, 2, 0, 0);
    hintRow->setSpacing(5);
    auto* bulb = new QLabel(this);
    bulb->setPixmap(SymbolIcons::pixmap(QStringLiteral("lightbulb.fill"), QSize(10, 10),
                                        Theme::withOpacity(Theme::warning(), 0.85), devicePixelRatioF()));
    hintRow->addWidget(bulb, 0, Qt::AlignVCenter);
    auto* hint = new QLabel(QStringLiteral("Hold <b>Ctrl</b> or <b>Alt</b> while dropping to skip this and Copy instantly."),
                            this);
    hint->setTextFormat(Qt::RichText);
    hint->setFont(Theme::font(11));
    hint->setWordWrap(true);
    // The hint's words again without the tags, to be kept the same as the text above.
    hint->setAccessibleName(QStringLiteral("Hold Ctrl or Alt while dropping to skip this and Copy instantly."));
    setLabelColour(hint, Theme::metadataText());
    hintRow->addWidget(hint, 1);
    column->addLayout(hintRow);
}

// Read while the card is being built, for its title and its accessible name. Neither is updated
// later: another pending choice gets a new card.
QString MoveOrCopyChoiceCard::headerTitle() const
{
    return BoardMoveRules::choiceTitle(m_pending.itemCount, m_pending.targetBoard.name);
}

void MoveOrCopyChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the 1.2 pen's width, which keeps the whole border inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    painter.setBrush(Theme::surfaceElevated());
    painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.5), 1.2));
    painter.drawRoundedRect(frame, 14, 14);
}

// A click on the card is not a click on the backdrop.
void MoveOrCopyChoiceCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Drags the card by its header. A press notes the pointer and the offset of that moment, moves
// work out the offset from these two, and a release ends the drag. Events used here stop here; the
// others take their usual way.
bool MoveOrCopyChoiceCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressGlobal = mouse->globalPosition().toPoint();
        m_offsetAtPress = m_offset;
        m_handle->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        // Moves made with another button held find no press noted and are no drag.
        if (!m_pressGlobal)
            break;
        const QPoint travel = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - *m_pressGlobal;
        if (travel.manhattanLength() < 1)
            return true;
        // Counted from the press, not from the last move, so nothing adds up. The places are
        // global because the handle travels with the card. With an offset of (10, 0), a press at
        // (500, 300) and the pointer now at (480, 330), the new offset is (-10, 30).
        m_offset = m_offsetAtPress + travel;
        Q_EMIT offsetChanged(m_offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_pressGlobal)
            break;
        m_pressGlobal.reset();
        m_handle->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- MoveOrCopyChoiceDialog ---------------------------------------------------------

MoveOrCopyChoiceDialog::MoveOrCopyChoiceDialog(BoardDragMode& mode, BoardPanelState& state, QWidget* parent)
    : PanelDialogLayer(parent)
    , m_mode(mode)
    , m_state(state)
{
    setObjectName(QStringLiteral("moveOrCopyChoice"));
    setAccessibleName(QStringLiteral("Move or copy"));
    // The question takes the keyboard itself: its buttons never hold the focus.
    setFocusPolicy(Qt::StrongFocus);
    // Mode and state change separately. Both lead to refresh(), which reads the two afresh, so
    // their order does not matter.
    connect(&m_mode, &BoardDragMode::pendingChoiceChanged, this, &MoveOrCopyChoiceDialog::refresh);
    connect(&m_state, &BoardPanelState::dialogChanged, this, &MoveOrCopyChoiceDialog::refresh);
    hide();
}

// Brings the dialog in line with mode and state, and may run many times for one question. m_shown
// makes the keyboard be asked for and given back once per question, and a card whose context is
// unchanged is kept, along with the place it was dragged to.
void MoveOrCopyChoiceDialog::refresh()
{
    const bool wanted = m_state.currentDialog() == BoardPanelState::Dialog::moveOrCopy && m_mode.pendingDropChoice();
    if (!wanted) {
        // The card fades out with the backdrop, answered or not; it is
        // replaced when another drop asks.
        if (m_card)
            m_card->setEnabled(false);
        Transition::hide(this, 100);
        // Refreshes also come when nothing was asked; only the first after a shown question goes
        // on. Clearing the flag also turns down a keyboard request still waiting for its turn.
        if (m_shown) {
            m_shown = false;
            // Only the question's own ending gives the keyboard back, and
            // only when no other dialog follows; one that shows takes it over.
            if (!m_mode.pendingDropChoice() && m_state.currentDialog() == BoardPanelState::Dialog::none)
                giveKeyboardBack();
        }
        return;
    }
    const BoardOverlayMoveChoiceContext context = m_mode.choiceContext();
    // Read before the transitions below change it. A dialog still fading out counts as not shown,
    // so its card makes its entrance again.
    const bool wasShown = isVisible() && !Transition::isLeaving(this);
    if (!m_card || m_card->pending() != context) {
        if (m_card)
            m_card->deleteLater();
        // The old card is deleted later, not at once, as its own signal may be what led here
        // through the mode.
        m_card = new MoveOrCopyChoiceCard(context, this);
        connect(m_card, &MoveOrCopyChoiceCard::moveChosen, &m_mode, &BoardDragMode::chooseMove);
        connect(m_card, &MoveOrCopyChoiceCard::copyChosen, &m_mode, &BoardDragMode::chooseCopy);
        connect(m_card, &MoveOrCopyChoiceCard::cancelled, &m_mode, &BoardDragMode::cancelChoice);
        connect(m_card, &MoveOrCopyChoiceCard::offsetChanged, this, &MoveOrCopyChoiceDialog::placeCard);
        m_card->show();
    }
    // A kept card was disabled when its question ended, and the same question may be asked again.
    m_card->setEnabled(true);
    coverParent();
    // Placed after coverParent(), because the placement is measured from the dialog's own size.
    placeCard();
    // The backdrop fades in while the card comes in from the panel's
    // trailing edge.
    Transition::show(this, 180, Transition::Entrance::fade);
    if (!wasShown) {
        // Hidden first so that the entrance starts from nothing. A card replaced while the dialog
        // stands skips this and simply appears.
        m_card->hide();
        Transition::show(m_card, 180, Transition::Entrance::fromTrailing);
    }
    raise();
    if (m_shown)
        return;
    m_shown = true;
    // Return and Escape answer only while the panel has the keyboard; it is
    // asked for on the next turn, once the question shows, so that a dialog
    // giving it back in the same turn does not undo the request (unless
    // answered meanwhile, and maybe still fading).
    takeKeyboardNextTurn(this, [this] { return m_shown; });
}

// Rests the card at the right, centred in height between the insets. A card of 300 by 200 on a
// backdrop of 800 by 600 gets x = 800 - 18 - 300 = 482 and y = 56 + (600 - 112 - 200) / 2 = 200.
// On a backdrop 300 high the half would be -6; it is held at 0 and the top stays at 56.
QRect MoveOrCopyChoiceDialog::cardPlacement(const QSize& backdrop, const QSize& card)
{
    const int top = verticalInset + std::max(0, (backdrop.height() - 2 * verticalInset - card.height()) / 2);
    return {backdrop.width() - trailingInset - card.width(), top, card.width(), card.height()};
}

void MoveOrCopyChoiceDialog::placeCard()
{
    if (!m_card)
        return;
    // The wrapped title and hint make the height depend on the width. heightForWidth() gives -1
    // when a layout has no such dependence, and the size hint serves then.
    const QSize size(MoveOrCopyChoiceCard::cardWidth, m_card->heightForWidth(MoveOrCopyChoiceCard::cardWidth) > 0
                                                          ? m_card->heightForWidth(MoveOrCopyChoiceCard::cardWidth)
                                                          : m_card->sizeHint().height());
    // The offset is added after the placement, so placing the card again keeps the user's shift.
    m_card->setGeometry(cardPlacement(this->size(), size).translated(m_card->dragOffset()));
    m_card->raise();
}

// A lighter backdrop than the other dialogs' one.
void MoveOrCopyChoiceDialog::paintBackdrop(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backdrop;
    backdrop.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(backdrop, QColor(0, 0, 0, 71));
}

// Only the mode is told; hiding is left to refresh(), as with the card's own answers.
void MoveOrCopyChoiceDialog::backdropPressed(QMouseEvent*)
{
    m_mode.cancelChoice();
}

void MoveOrCopyChoiceDialog::escapePressed()
{
    m_mode.cancelChoice();
}

// Return answers with the default, Move; Escape cancels.
void MoveOrCopyChoiceDialog::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the one on the number pad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_mode.chooseMove();
        return;
    }
    PanelDialogLayer::keyPressEvent(event);
}

} // namespace quorvane
