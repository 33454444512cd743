#pragma once

#include "boards/PasteSplit.h"
#include "boards/panel/PanelDialogSurfaces.h"

namespace quorvane {

class SplitChoiceRadio;

// The choices of how a text becomes items, in their faint box: kept as
// one, split by paragraphs, split by lines. The split choices say how many
// items they make and are offered only where they make a difference.
class SplitChoiceList : public PanelInputBox {
    Q_OBJECT
public:
    // `keepLabel` names the first choice ("Add as 1 item", "Save as 1 item").
    explicit SplitChoiceList(const QString& keepLabel, QWidget* parent = nullptr);

    // Shows the choices for a text with these counts, `mode` selected.
    void show(const PasteSplit::Counts& counts, PasteSplitMode mode);

    SplitChoiceRadio* keepChoice() const { return m_keep; }
    SplitChoiceRadio* paragraphsChoice() const { return m_paragraphs; }
    SplitChoiceRadio* linesChoice() const { return m_lines; }

Q_SIGNALS:
    void modeChosen(quorvane::PasteSplitMode mode);

private:
    SplitChoiceRadio* m_keep;
    SplitChoiceRadio* m_paragraphs;
    SplitChoiceRadio* m_lines;
};

} // namespace quorvane
