/*
 * Draws the top row of the board panel and keeps it in step with a BoardPanelState that it refers
 * to but does not own. Clicks on the outer buttons leave as signals for the owner to act on, while
 * renaming is handled here: the title button gives way to a text field, whose text goes back to
 * the state on commit. Changes in the state come back through its signals to refresh(), which sets
 * the widgets anew. The state must therefore outlive the header. Keyboard focus for the field is
 * borrowed from the surrounding board panel and handed back afterwards.
 */
#include "boards/ui/BoardPanelHeader.h"

#include "boards/BoardSession.h"
#include "boards/BoardPanelState.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/ButtonKeys.h"
#include "ui/FocusRing.h"
#include "ui/LabelChip.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace quorvane {



// The board's name with its unsaved mark and, under the pointer, a pencil.
class BoardTitleButton : public QAbstractButton {
public:
    explicit BoardTitleButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches it, and Space or Return begins the rename.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt send the hover events that event() turns into repaints.
        setAttribute(Qt::WA_Hover);
        setFixedSize(220, 26);
    }
    // An empty mark draws nothing and takes no width from the name.
    void setMark(const QString& mark)
    {
        m_mark = mark;
        update();
    }
    // Disabling the button stops clicks and keys from starting a rename; the flag also removes the
    // pencil and the room kept for it.
    void setClickable(bool clickable)
    {
        m_clickable = clickable;
        setEnabled(clickable);
        setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }

protected:
    // Paints from left to right, with x as the running left edge: name, mark, then pencil. The
    // name is shortened beforehand so that all three fit the fixed width.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = Theme::font(14, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Theme::primaryText());
        const QFontMetrics metrics(font);
        const QFont small = Theme::font(11, QFont::Medium);
        // The 6 is the gap after the mark, and the 16 below is a gap of 6 plus the pencil's 10.
        // With a mark 50 wide on a clickable title, markWidth is 56 and reserve 72, so the name
        // gets 148 of 220. The mark then starts at 154 and the pencil at 210, ending exactly at
        // the right edge.
        const int markWidth = m_mark.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(m_mark) + 6;
        // The mark is never shortened: the name gives way to it.
        const int reserve = markWidth + (m_clickable ? 16 : 0);
        const QString name = metrics.elidedText(text(), Qt::ElideRight, width() - reserve);
        int x = 0;
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        x += metrics.horizontalAdvance(name) + 6;
        if (!m_mark.isEmpty()) {
            painter.setFont(small);
            painter.setPen(Theme::orange());
            painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_mark);
            x += markWidth;
        }
        // Keyboard focus shows the pencil as hovering does, so the hint doesn't depend on a
        // pointer.
        const bool ring = showsFocusRing(this);
        if (m_clickable && (underMouse() || ring)) {
            const QPixmap pencil = SymbolIcons::pixmap(QStringLiteral("pencil"), QSize(10, 10),
                                                       Theme::withOpacity(Theme::metadataText(), 0.85), devicePixelRatioF());
            painter.drawPixmap(QPoint(x, (height() - 10) / 2), pencil);
        }
        // Around the name, its mark and the pencil: what Return renames.
        if (ring)
            paintFocusRing(painter, QRectF(0, 0, std::min(width(), x + 16), height()), 6, Theme::accent());
    }
    // A key that pressOnKey does not take goes on to the base class, which keeps its own handling.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!pressOnKey(*this, event))
            QAbstractButton::keyPressEvent(event);
    }
    // The pencil depends on underMouse(), which is read only while painting, so entering and
    // leaving must each ask for a repaint.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(e);
    }

private:
    QString m_mark;
    bool m_clickable = true;
};

BoardPanelHeader::BoardPanelHeader(BoardPanelState& state, QWidget* parent)
    : WindowDragHandle(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("boardPanelHeader"));
    setFixedHeight(46);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);

    m_back = new PanelSymbolButton(QStringLiteral("chevron.backward"), 11, QStringLiteral("Back to picker (Boards tab)"), this);
    m_back->setCircle(true);
    m_back->setFixedSize(26, 26);
    connect(m_back, &QAbstractButton::clicked, this, &BoardPanelHeader::backRequested);
    row->addWidget(m_back);

    m_symbol = new PanelSymbolButton(QStringLiteral("rectangle.on.rectangle.angled"), 14, QStringLiteral("Board"), this);
    m_symbol->setFixedSize(18, 26);
    m_symbol->makeMark();
    row->addWidget(m_symbol);

    m_title = new BoardTitleButton(this);
    connect(m_title, &QAbstractButton::clicked, this, &BoardPanelHeader::beginRename);
    row->addWidget(m_title);

    m_titleField = new WatchedPasteLineEdit(this);
    m_titleField->setObjectName(QStringLiteral("boardTitleField"));
    m_titleField->setAccessibleName(QStringLiteral("Board name"));
    m_titleField->setFixedSize(220, 22);
    m_titleField->setFrame(false);
    m_titleField->setFont(Theme::font(14));
    m_titleField->hide();
    // The rename gives back only the keyboard it took.
    FocusableBoardPanel::markAsBorrower(m_titleField);
    // Cancelling goes through the state alone; the field is swapped out by refresh() when the
    // state reports the change.
    makeKeyboardField(m_titleField, [this] {
        m_state.cancelTitleRename();
    });
    // Return makes QLineEdit emit returnPressed and then editingFinished, so a commit can be asked
    // for twice; the isEditingTitle() checks let only a rename still under way through.
    connect(m_titleField, &QLineEdit::returnPressed, this, &BoardPanelHeader::commitRename);
    // Leaving the field while still renaming keeps what was typed, and the
    // keyboard goes back unless the focus went on to another field of the
    // panel: otherwise the board's paste keys would type into the panel.
    connect(m_titleField, &QLineEdit::editingFinished, this, [this] {
        if (!m_state.isEditingTitle())
            return;
        commitRename();
        // Waits for the next turn because the focus may still be moving when editingFinished
        // arrives. Everything is checked again then, since a new rename may have begun or the
        // panel given up the keyboard.
        QTimer::singleShot(0, this, [this] {
            FocusableBoardPanel* panel = boardPanelOf(this);
            if (!panel || !panel->holdsKeyboard() || m_state.isEditingTitle())
                return;
            // focusWidget() can name a child that would get the focus without having it now, hence
            // the hasFocus() test. The input method attribute tells text fields from buttons:
            // moving to a button still returns the keyboard.
            const QWidget* focus = panel->focusWidget();
            if (!focus || !focus->hasFocus() || !focus->testAttribute(Qt::WA_InputMethodEnabled))
                panel->returnBorrowedKeyboard();
        });
    });
    row->addWidget(m_titleField);
    row->addStretch(1);

    m_open = new PanelPillButton(QStringLiteral("Open"), PanelPillButton::Style::glass, QStringLiteral("Open a saved board"), this);
    connect(m_open, &QAbstractButton::clicked, this, &BoardPanelHeader::openRequested);
    m_save = new PanelPillButton(QStringLiteral("Save"), PanelPillButton::Style::glass, QString(), this);
    connect(m_save, &QAbstractButton::clicked, this, &BoardPanelHeader::saveRequested);
    m_appearance = new PanelSymbolButton(QString(), 14, QString(), this);
    m_appearance->setObjectName(QStringLiteral("appearanceButton"));
    connect(m_appearance, &QAbstractButton::clicked, this, &BoardPanelHeader::appearanceRequested);
    m_close = new PanelSymbolButton(QStringLiteral("xmark"), 9, QStringLiteral("Close board"), this);
    m_close->setCircle(true);
    m_close->setFixedSize(22, 22);
    connect(m_close, &QAbstractButton::clicked, this, &BoardPanelHeader::closeRequested);
    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(6);
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(m_open), static_cast<QWidget*>(m_save),
                       static_cast<QWidget*>(m_appearance), static_cast<QWidget*>(m_close)})
        trailing->addWidget(w);
    row->addLayout(trailing);

    // The signals report only later changes, so the first state is filled in by the direct call
    // below.
    connect(&m_state, &BoardPanelState::boardChanged, this, &BoardPanelHeader::refresh);
    connect(&m_state, &BoardPanelState::titleEditingChanged, this, &BoardPanelHeader::refresh);
    refresh();
}

// Any value other than "light" or "dark", an empty one included, counts as the system appearance.
QString BoardPanelHeader::appearanceSymbol(const QString& mode)
{
    if (mode == QLatin1String("light"))
        return QStringLiteral("sun.max.fill");
    if (mode == QLatin1String("dark"))
        return QStringLiteral("moon.fill");
    return QStringLiteral("circle.lefthalf.filled");
}

// Names the current mode and the one the next click brings, in the order of
// BoardOverlayView::nextAppearance; both must change together.
QString BoardPanelHeader::appearanceToolTip(const QString& mode)
{
    if (mode == QLatin1String("light"))
        return QStringLiteral("Appearance: Light (click for Dark)");
    if (mode == QLatin1String("dark"))
        return QStringLiteral("Appearance: Dark (click for System)");
    return QStringLiteral("Appearance: System (click for Light)");
}

// Reads everything from the state and keeps nothing of its own, so it can run at any time and
// repeatedly. It leaves the field's text alone, so a refresh during a rename does not overwrite
// typing.
void BoardPanelHeader::refresh()
{
    // A board without an accent colour of its own gets the theme's.
    const auto accent = m_state.loadedAccentColor();
    m_symbol->setSymbolColor(accent ? accentColorValue(*accent) : Theme::accent());
    const bool editing = m_state.isEditingTitle();
    // The one going hides first: for a moment both would be laid out side
    // by side.
    (editing ? m_title : static_cast<QWidget*>(m_titleField))->hide();
    m_title->setVisible(!editing);
    m_titleField->setVisible(editing);
    m_title->setText(m_state.titleText());
    // A screen reader would find nothing to say for an empty title, so the tooltip stands in.
    m_title->setAccessibleName(m_state.titleText().isEmpty() ? m_state.titleToolTip() : m_state.titleText());
    m_title->setToolTip(m_state.titleToolTip());
    m_title->setClickable(m_state.titleIsButton());
    m_title->setMark(m_state.titleMark());
    m_open->setEnabled(m_state.canOpen());
    m_save->setEnabled(m_state.canSave());
    m_save->setToolTip(m_state.saveToolTip());
    m_save->setAccessibleDescription(m_state.saveToolTip());
}

QAbstractButton* BoardPanelHeader::titleButton() const { return m_title; }

QWidget* BoardPanelHeader::firstControl() const { return m_back; }

// The state must enter editing first, since the text to edit is read from it afterwards.
void BoardPanelHeader::beginRename()
{
    m_state.beginTitleRename();
    m_titleField->setText(m_state.editingTitleText());
    m_titleField->selectAll();
    // The field shows now; the keyboard is asked for on the next turn,
    // once the field can take the focus.
    QTimer::singleShot(0, m_titleField, [field = m_titleField] {
        // Outside a board panel there is no keyboard to borrow, and ordinary focus is enough.
        if (FocusableBoardPanel* panel = boardPanelOf(field))
            panel->takeKeyboard(field);
        else
            field->setFocus();
    });
}

// The typed text is handed over before the commit, which works on the state's copy. A notice comes
// back only when there is something to tell, and is passed on as a signal.
void BoardPanelHeader::commitRename()
{
    if (!m_state.isEditingTitle())
        return;
    m_state.setEditingTitleText(m_titleField->text());
    if (const auto notice = m_state.commitTitleRename())
        Q_EMIT noticeRequested(*notice);
}

// The symbol's colour is stored in its button when set, so a new palette needs a refresh to
// replace it.
void BoardPanelHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    WindowDragHandle::changeEvent(event);
}

} // namespace quorvane
