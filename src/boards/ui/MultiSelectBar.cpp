/*
 * Draws a two-step delete bar whose wording and buttons depend wholly on a BoardPanelState. Clicks
 * don't touch the widgets: they call the state, whose two signals lead back to refresh(), which
 * rewrites the icon, message and buttons for the current step. The same two buttons serve both
 * steps, so each click handler asks the state which step it is in.
 */
#include "boards/ui/MultiSelectBar.h"

#include "boards/BoardPanelState.h"
#include "boards/panel/BoardPanelControls.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvane {

// The state is kept by reference, so it has to outlive the bar.
MultiSelectBar::MultiSelectBar(BoardPanelState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("multiSelectBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_icon = new PanelSymbolButton(QStringLiteral("checkmark.circle.fill"), 12, QString(), this);
    m_icon->setFixedSize(14, 20);
    m_icon->makeMark();
    m_message = new QLabel(this);
    m_message->setFont(Theme::font(12, QFont::DemiBold));
    m_secondary = new PanelPillButton(QString(), PanelPillButton::Style::input, QString(), this);
    m_delete = new PanelPillButton(QString(), PanelPillButton::Style::dangerTint, QString(), this);
    row->addWidget(m_icon);
    row->addWidget(m_message);
    row->addStretch(1);
    row->addWidget(m_secondary);
    row->addWidget(m_delete);

    connect(m_secondary, &QAbstractButton::clicked, this, [this] {
        if (m_state.isConfirmingBulkDelete())
            m_state.cancelBulkDelete();
        else
            m_state.deselectAll();
    });
    // The first click only asks; a second one, with the confirmation pending, deletes. Returning
    // after the request keeps one click from doing both.
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (!m_state.isConfirmingBulkDelete()) {
            m_state.requestBulkDelete();
            return;
        }
        // A confirmed delete that removed nothing stays silent, so listeners of itemsRemoved get a
        // count of at least 1.
        const int removed = m_state.confirmBulkDelete();
        if (removed > 0)
            Q_EMIT itemsRemoved(removed);
    });
    connect(&m_state, &BoardPanelState::selectionChanged, this, &MultiSelectBar::refresh);
    connect(&m_state, &BoardPanelState::bulkDeleteConfirmingChanged, this, &MultiSelectBar::refresh);
    // The signals report later changes only, so the first texts and colours have to be set here.
    refresh();
}

void MultiSelectBar::refresh()
{
    const int count = int(m_state.selectedItemIDs().size());
    // Only the text colour is replaced in the label's own palette; its other roles stay as they
    // were. Reading the theme here gives each refresh the current colour.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Theme::primaryText());
    m_message->setPalette(palette);
    // Text, tooltip and both accessible strings change together, so a button never keeps the
    // description of its other role. updateGeometry() tells the row that the new text may need
    // another width.
    auto setButton = [](PanelPillButton* button, const QString& text, const QString& tip) {
        button->setText(text);
        button->setToolTip(tip);
        button->setAccessibleName(text);
        button->setAccessibleDescription(tip);
        button->updateGeometry();
        button->update();
    };
    if (!m_state.isConfirmingBulkDelete()) {
        m_icon->setSymbol(QStringLiteral("checkmark.circle.fill"));
        m_icon->setSymbolColor(Theme::accent());
        m_icon->setAccessibleName(QStringLiteral("Selected"));
        m_message->setText(BoardPanelState::selectedText(count));
        setButton(m_secondary, QStringLiteral("Deselect All"), QStringLiteral("Clear the current selection"));
        m_delete->setStyle(PanelPillButton::Style::dangerTint);
        m_delete->setSymbol(QStringLiteral("trash"));
        setButton(m_delete, BoardPanelState::deleteButtonText(count),
                  QStringLiteral("Permanently remove the selected items (asks for confirmation)"));
    } else {
        m_icon->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
        m_icon->setSymbolColor(Theme::danger());
        m_icon->setAccessibleName(QStringLiteral("Warning"));
        m_message->setText(BoardPanelState::deleteQuestion(count));
        setButton(m_secondary, QStringLiteral("Cancel"), QStringLiteral("Keep the selection \u2014 don't delete anything"));
        m_delete->setStyle(PanelPillButton::Style::dangerSolid);
        m_delete->setSymbol(QStringLiteral("trash.fill"));
        setButton(m_delete, BoardPanelState::confirmButtonText(count),
                  QStringLiteral("Permanently remove the selected items from this board"));
    }
    m_message->setAccessibleName(m_message->text());
}

void MultiSelectBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::glassCardFill());
    // A hairline along the top edge, painted after the card fill, which would otherwise cover it.
    // At a scale of 2, its height of 0.5 is one device pixel.
    painter.fillRect(QRectF(0, 0, width(), 0.5), Theme::glassSeparator());
}

} // namespace quorvane
