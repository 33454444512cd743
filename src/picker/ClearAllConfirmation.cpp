/*
 * Fills the dialog frame's card with a warning symbol and title, a wrapped message and a row of
 * two buttons. The buttons only raise signals: clearing the history and taking the dialog down are
 * left to whoever listens.
 */
#include "picker/ClearAllConfirmation.h"

#include "ui/Theme.h"
#include "ui/DialogButton.h"
#include "ui/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

namespace quorvane {

namespace {

constexpr int kEdgeDistance = 40;
constexpr qreal kBackdropOpacity = 0.5;
constexpr int kRowSpacing = 8;

} // namespace

// The initialisers may call card() because the base class is built before the members are.
ClearAllConfirmation::ClearAllConfirmation(QWidget* parent)
    : EditorDialogFrame(std::numeric_limits<int>::max(), parent)
    , m_title(textLabel(QStringLiteral("Clear all clipboard history?"), Theme::font(14, QFont::DemiBold),
                        Theme::primaryText(), card()))
    , m_message(textLabel(QStringLiteral("This clears every item in your clipboard history. Pinned items, "
                                         "Snippets, and Boards are kept. You'll have a few seconds to undo."),
                          Theme::font(12), Theme::subtleText(), card()))
    , m_cancel(new DialogButton(QStringLiteral("Cancel"), DialogButton::Look::plain, card()))
    , m_clear(new DialogButton(QStringLiteral("Clear All"), DialogButton::Look::destructive, card()))
{
    setBackdropOpacity(kBackdropOpacity);
    setOuterPadding(kEdgeDistance);
    setAccessibleName(m_title->text());

    // The row has no parent until addLayout() below puts it into the card's layout, which then
    // owns it. The stretch at its end keeps symbol and title together at the start.
    auto* header = new QHBoxLayout;
    header->setSpacing(kRowSpacing);
    header->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::danger(), 14, 0, card()));
    header->addWidget(m_title);
    header->addStretch();

    m_message->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kRowSpacing);
    // A leading stretch pushes both buttons to the far end.
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clear);

    QVBoxLayout* rows = cardLayout();
    rows->addLayout(header);
    rows->addWidget(m_message);
    rows->addLayout(buttons);

    connect(m_cancel, &DialogButton::clicked, this, &ClearAllConfirmation::cancelled);
    connect(m_clear, &DialogButton::clicked, this, &ClearAllConfirmation::confirmed);
}

} // namespace quorvane
