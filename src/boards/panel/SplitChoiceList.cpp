/*
 * Offers three radio rows for splitting a text and reports a pick as modeChosen(). The rows do not
 * clear one another: a picked row checks itself, and the others follow only when show() is next
 * called with the mode. The owner therefore answers modeChosen() by calling show().
 */
#include "boards/panel/SplitChoiceList.h"

#include "boards/panel/SplitChoiceRadio.h"

#include <QVBoxLayout>

namespace quorvane {

SplitChoiceList::SplitChoiceList(const QString& keepLabel, QWidget* parent)
    : PanelInputBox(0.5, true, parent)
{
    auto* radios = new QVBoxLayout(this);
    radios->setContentsMargins(12, 12, 12, 12);
    radios->setSpacing(4);
    m_keep = new SplitChoiceRadio(keepLabel, QStringLiteral("Keep everything together"), this);
    m_paragraphs = new SplitChoiceRadio(QString(), QString(), this);
    m_lines = new SplitChoiceRadio(QString(), QStringLiteral("One per line break (visual wrap doesn't count)"), this);
    radios->addWidget(m_keep);
    radios->addWidget(m_paragraphs);
    radios->addWidget(m_lines);
    connect(m_keep, &SplitChoiceRadio::chosen, this, [this] { Q_EMIT modeChosen(PasteSplitMode::single); });
    connect(m_paragraphs, &SplitChoiceRadio::chosen, this, [this] { Q_EMIT modeChosen(PasteSplitMode::paragraphs); });
    connect(m_lines, &SplitChoiceRadio::chosen, this, [this] { Q_EMIT modeChosen(PasteSplitMode::lines); });
}

// Hides QWidget::show() for callers of this class; it sets texts, visibility and selection, and
// does not make the list itself visible.
void SplitChoiceList::show(const PasteSplit::Counts& counts, PasteSplitMode mode)
{
    m_paragraphs->setTexts(QStringLiteral("Split into %1 items").arg(counts.paragraphs),
                           counts.labels > 0 ? QStringLiteral("Each paragraph or ## header starts a new item")
                                             : QStringLiteral("One per paragraph (blank lines separate them)"));
    m_lines->setTexts(QStringLiteral("Split into %1 items").arg(counts.lines),
                      QStringLiteral("One per line break (visual wrap doesn't count)"));
    m_paragraphs->setVisible(PasteSplit::offersParagraphs(counts));
    m_lines->setVisible(PasteSplit::offersLines(counts));
    // The labels mode has no row of its own, so it selects the keep row, as single does.
    m_keep->setSelected(mode == PasteSplitMode::single || mode == PasteSplitMode::labels);
    m_paragraphs->setSelected(mode == PasteSplitMode::paragraphs);
    m_lines->setSelected(mode == PasteSplitMode::lines);
}

} // namespace quorvane
