/*
 * Lays out a quick pin's row as a tilted pin symbol, one line of text, the suggestion mark and the
 * button bar. The constructor and each appearance change go through rebuild, which recolours the
 * symbols, fills in the text and replaces the bar; setPin takes a shorter path for new data. Both
 * paths end in updateLook, which hides the mark while the row is lit.
 */
#include "picker/rows/QuickPinRowView.h"

#include "ui/Theme.h"
#include "ui/LineClampedLabel.h"
#include "ui/RowStyle.h"
#include "ui/SymbolView.h"
#include "store/PerceivedText.h"

#include <QHBoxLayout>

namespace quorvane {

namespace {

constexpr int kShownCharacters = 80;
constexpr int kToolTipThreshold = 50;
constexpr int kToolTipCharacters = 500;

} // namespace

QuickPinRowView::QuickPinRowView(const QuickPin& pin, bool isSuggested, const QList<RowButton>& buttons,
                                 QWidget* parent)
    : ListRowView(parent)
    , m_pin(pin)
    , m_suggested(isSuggested)
    , m_buttons(buttons)
{
    m_pinSymbol = new SymbolView(QStringLiteral("pin.fill"), Theme::primaryText(), 11, 0, this);
    m_pinSymbol->setRotation(45);
    // The symbols let the mouse through, so clicks and hovering on them reach the row beneath.
    m_pinSymbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text = new LineClampedLabel(Theme::Typography::body(), ColorRole::primaryText, 1, this);
    m_suggestionMark = new SymbolView(QStringLiteral("text.quote"), Theme::accent(), 11, 0, this);
    m_suggestionMark->setAttribute(Qt::WA_TransparentForMouseEvents);

    QHBoxLayout* layout = rowLayout();
    layout->addWidget(m_pinSymbol, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1, Qt::AlignVCenter);
    layout->addWidget(m_suggestionMark, 0, Qt::AlignVCenter);
    // As high as the bar also while it is hidden: the row never grows
    // under the pointer.
    layout->addStrut(barHeight);

    connect(&Theme::shared(), &Theme::appearanceChanged, this, &QuickPinRowView::rebuild);
    rebuild();
}

void QuickPinRowView::setPin(const QuickPin& pin, bool isSuggested, const QList<RowButton>& buttons)
{
    if (pin == m_pin && isSuggested == m_suggested && buttons == m_buttons)
        return;
    // Worked out before the members are overwritten: a change of text alone keeps the present bar
    // and its buttons.
    const bool newBar = isSuggested != m_suggested || buttons != m_buttons;
    m_pin = pin;
    m_suggested = isSuggested;
    m_buttons = buttons;
    showPin();
    if (newBar)
        rebuildBar();
}

QString QuickPinRowView::shownText(const QString& content)
{
    return PerceivedText::left(content, kShownCharacters).trimmed();
}

QString QuickPinRowView::toolTipText(const QString& content)
{
    // Lower than the 80 characters of the line: a 60-character pin is handed to the label whole
    // and still gets a tooltip.
    if (!PerceivedText::longerThan(content, kToolTipThreshold))
        return {};
    return PerceivedText::left(content, kToolTipCharacters);
}

void QuickPinRowView::rebuild()
{
    m_pinSymbol->setColor(Theme::primaryText());
    m_suggestionMark->setColor(Theme::accent());
    showPin();
    rebuildBar();
}

void QuickPinRowView::showPin()
{
    m_text->setText(shownText(m_pin.content));
    m_text->setToolTip(toolTipText(m_pin.content));
    updateLook();
}

void QuickPinRowView::rebuildBar()
{
    auto* bar = new RowButtonBar(rowBar(m_buttons, m_suggested), this);
    setBar(bar);
    // Appended after the widgets the constructor added, so the bar comes after the mark however
    // often it is rebuilt.
    rowLayout()->addWidget(bar, 0, Qt::AlignVCenter);
    updateLook();
}

void QuickPinRowView::updateLook()
{
    // The mark and the bar never show together.
    m_suggestionMark->setVisible(m_suggested && !isLit());
    ListRowView::updateLook();
}

} // namespace quorvane
