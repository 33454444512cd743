/*
 * Turns the save flow's current step into a card of text and buttons, and hands the answers
 * straight back to the flow. Each stepChanged signal runs rebuild(), which drops the old card and
 * shows a new one, or fades the layer out when the step has no card here. The layer decides
 * nothing about saving itself: a click or Escape calls the flow, and the next card follows from
 * the flow's signal. The name field lives inside the card, so the two pointers have to be renewed
 * together.
 */
#include "boards/panel/BoardSaveLayer.h"

#include "boards/BoardSaveFlow.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/Theme.h"
#include "ui/Transition.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

using Step = BoardSaveFlow::Step;

BoardSaveLayer::BoardSaveLayer(BoardSaveFlow& flow, QWidget* parent) : PanelDialogLayer(parent), m_flow(flow)
{
    setObjectName(QStringLiteral("boardSaveLayer"));
    // The layer itself takes the focus on cards without a name field, so it must accept focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    connect(&m_flow, &BoardSaveFlow::stepChanged, this, &BoardSaveLayer::rebuild);
    // The signal tells only of later changes; this call brings the layer in line with the step the
    // flow already stands at.
    rebuild();
}

namespace {

QLabel* label(const QString& text, int size, QWidget* parent, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setFont(Theme::font(size, bold ? QFont::DemiBold : QFont::Normal));
    // The card's width is fixed, so a long title or message has to grow downwards.
    l->setWordWrap(true);
    return l;
}

PanelPillButton* button(const QString& text, PanelPillButton::Style style, const QString& tip, QWidget* parent)
{
    return new PanelPillButton(text, style, tip, parent);
}

} // namespace

void BoardSaveLayer::rebuild()
{
    const Step step = m_flow.step();
    // These two steps have no card here, so the layer leaves the screen for both.
    const bool closing = step == Step::idle || step == Step::openDialog;
    // A card that another one replaces goes at once; the last one fades out
    // with the layer and goes with the next rebuild.
    const bool replacing = m_card && !closing && isVisible() && !Transition::isLeaving(this);
    // The step can change from within a click on one of this card's own buttons, so the card is
    // deleted later, not while its button is still sending the signal. It is hidden now because a
    // hidden widget takes no room in the layout and so cannot push the new card off centre.
    if (m_card && !closing) {
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
        m_nameField = nullptr;
    }
    if (closing) {
        // This comes before the card is disabled: Qt moves the focus on by itself when the widget
        // holding it is disabled.
        moveKeyboardOffCard();
        if (m_card)
            m_card->setEnabled(false);
        // The card stays in m_card, disabled, so that it can fade without taking another answer,
        // but nameField() gives null from here on.
        m_nameField = nullptr;
        // The panel gives the keyboard back once no dialog follows; the open
        // dialog or one that waited behind this layer takes it over.
        Transition::hide(this, 100);
        return;
    }
    m_card = new PanelDialogCard(this);
    m_card->setFixedWidth(320);
    auto* column = new QVBoxLayout(m_card);
    // Side margins of 18 leave 320 - 18 - 18 = 284 pixels for the texts and the row of buttons.
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);

    // The layer holds the keyboard while a question waits, so a screen
    // reader announces it by the card's title.
    if (step == Step::closeConfirm || step == Step::openConfirm) {
        setAccessibleName(m_flow.confirmTitle());
        column->addWidget(label(QStringLiteral("\u26A0  ") + m_flow.confirmTitle(), 14, m_card, true));
        column->addWidget(label(m_flow.confirmMessage(), 12, m_card));
        auto* discard = button(QStringLiteral("Discard"), PanelPillButton::Style::dangerTint,
                               QStringLiteral("Discard"), m_card);
        auto* cancelButton = button(QStringLiteral("Cancel"), PanelPillButton::Style::input, QStringLiteral("Cancel"),
                                    m_card);
        auto* save = button(m_flow.confirmSaveText(), PanelPillButton::Style::glass, QStringLiteral("Save"), m_card);
        connect(discard, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::confirmDiscard);
        connect(cancelButton, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::dismissConfirm);
        connect(save, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::confirmSave);
        buttons->addWidget(discard);
        // The stretch keeps Discard at the left edge, apart from Cancel and Save at the right.
        buttons->addStretch(1);
        buttons->addWidget(cancelButton);
        buttons->addWidget(save);
    } else if (step == Step::saveDialog) {
        setAccessibleName(QStringLiteral("Save Board"));
        column->addWidget(label(QStringLiteral("Save Board"), 14, m_card, true));
        m_nameField = new WatchedPasteLineEdit(m_flow.saveBoardName(), m_card);
        m_nameField->setPlaceholderText(QStringLiteral("Board name"));
        m_nameField->setAccessibleName(QStringLiteral("Board name"));
        m_nameField->setFont(Theme::font(13));
        column->addWidget(m_nameField);
        column->addWidget(label(QStringLiteral("Saved boards live under the Boards tab in the picker."), 10, m_card));
        auto* cancelButton = button(QStringLiteral("Cancel"), PanelPillButton::Style::input, QStringLiteral("Cancel"),
                                    m_card);
        auto* save = button(QStringLiteral("Save"), PanelPillButton::Style::glass, QStringLiteral("Save"), m_card);
        // The starting name is set before textChanged is connected, so the button's first state
        // has to be read from the flow here.
        save->setEnabled(m_flow.canCommitSave());
        // The flow gets the new text first, because canCommitSave() is then asked about it. The
        // field and the button belong to the same card, so the captured button goes when the field
        // does.
        connect(m_nameField, &QLineEdit::textChanged, this, [this, save](const QString& text) {
            m_flow.setSaveBoardName(text);
            save->setEnabled(m_flow.canCommitSave());
        });
        // Return commits through the same slot as the Save button, but does not pass through that
        // button's enabled state.
        connect(m_nameField, &QLineEdit::returnPressed, &m_flow, &BoardSaveFlow::commitSaveDialog);
        connect(cancelButton, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::dismissSaveDialog);
        connect(save, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::commitSaveDialog);
        makeKeyboardField(m_nameField, [this] { m_flow.dismissSaveDialog(); });
        buttons->addStretch(1);
        buttons->addWidget(cancelButton);
        buttons->addWidget(save);
    } else if (step == Step::saveFailed) {
        setAccessibleName(BoardSaveFlow::failureTitle(m_flow.failedName()));
        column->addWidget(label(QStringLiteral("\u26A0  ") + BoardSaveFlow::failureTitle(m_flow.failedName()), 14,
                                m_card, true));
        column->addWidget(label(QStringLiteral("The board library did not take the board; it is still unsaved. "
                                               "You can keep it as a new board instead."),
                                12, m_card));
        auto* cancelButton = button(QStringLiteral("Cancel"), PanelPillButton::Style::input, QStringLiteral("Cancel"),
                                    m_card);
        auto* asNew = button(QStringLiteral("Save as New Board"), PanelPillButton::Style::glass,
                             QStringLiteral("Save as New Board"), m_card);
        connect(cancelButton, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::dismissFailure);
        connect(asNew, &QAbstractButton::clicked, &m_flow, &BoardSaveFlow::saveFailedAsNew);
        buttons->addStretch(1);
        buttons->addWidget(cancelButton);
        buttons->addWidget(asNew);
    }
    column->addLayout(buttons);
    layout()->addWidget(m_card);
    coverParent();
    if (replacing) {
        // The layer stands; only the new card comes in.
        m_card->hide();
        Transition::show(m_card, 150);
    } else {
        Transition::show(this, 150);
    }
    // Siblings raised or added since the last card would otherwise cover the layer.
    raise();
    // Typing a name and Escape on a question need the keyboard, which the
    // panel holds only when asked; the request waits until the card shows.
    QWidget* target = m_nameField ? static_cast<QWidget*>(m_nameField) : static_cast<QWidget*>(this);
    // The step may end before the request comes due; the condition then tells that the layer is
    // hidden or fading.
    takeKeyboardNextTurn(target, [this] { return !isHidden() && !Transition::isLeaving(this); });
}

// Leaves the shown step by the same slot as its Cancel button. With no card due, as when Escape
// comes during the fade, it does nothing.
void BoardSaveLayer::cancel()
{
    switch (m_flow.step()) {
    case Step::closeConfirm:
    case Step::openConfirm:
        m_flow.dismissConfirm();
        break;
    case Step::saveDialog:
        m_flow.dismissSaveDialog();
        break;
    case Step::saveFailed:
        m_flow.dismissFailure();
        break;
    default:
        break;
    }
}

void BoardSaveLayer::backdropPressed(QMouseEvent* event)
{
    // Both sides are in the layer's coordinates, since the card is its direct child.
    if (m_card && m_card->geometry().contains(event->position().toPoint()))
        return;
    // A name being typed is not thrown away by a stray click.
    if (m_flow.step() == Step::saveDialog && m_flow.canCommitSave())
        return;
    // The questions and the failure stay up on a backdrop click; they need a button or Escape.
    if (m_flow.step() == Step::saveDialog)
        cancel();
}

void BoardSaveLayer::placeCard()
{
    // The card lies where the layout puts it; the band stays on top.
    dragStrip()->raise();
}

} // namespace quorvane
