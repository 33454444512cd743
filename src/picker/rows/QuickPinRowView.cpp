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
    if (!PerceivedText::longerThan(content, kToolTipThreshold))
        return {};
    return PerceivedText::left(content, kToolTipCharacters);
}

QList<RowBarEntry> QuickPinRowView::barEntries(const QList<RowButton>& buttons, bool isSuggested)
{
    QList<RowBarEntry> entries;
    if (buttons.contains(RowButton::unpin))
        entries.append({RowBarButton{RowButton::unpin, QStringLiteral("pin.slash.fill"), ColorRole::primaryText, 45,
                                     QStringLiteral("Unpin")}});
    if (buttons.contains(RowButton::saveSnippet))
        entries.append({RowBarButton{RowButton::saveSnippet, QStringLiteral("text.quote"),
                                     isSuggested ? ColorRole::accent : ColorRole::metadataText, 0,
                                     isSuggested ? QStringLiteral("Save as Snippet \u2014 you use this often")
                                                 : QStringLiteral("Save as Snippet"),
                                     false, isSuggested}});
    if (buttons.contains(RowButton::pastePlain))
        entries.append({RowBarButton{RowButton::pastePlain, QStringLiteral("doc.plaintext.fill"),
                                     ColorRole::metadataText, 0, QStringLiteral("Clear Formatting")}});
    if (buttons.contains(RowButton::remove)) {
        entries.append(RowBarEntry::divider());
        entries.append({RowBarButton{RowButton::remove, QStringLiteral("trash.fill"), ColorRole::danger, 0,
                                     QStringLiteral("Remove"), true}});
    }
    return entries;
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
    auto* bar = new RowButtonBar(barEntries(m_buttons, m_suggested), this);
    setBar(bar);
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
