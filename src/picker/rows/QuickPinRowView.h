#pragma once

#include "picker/rows/ListRowView.h"
#include "picker/rows/RowButtonBar.h"
#include "store/QuickPin.h"

namespace quorvane {

class LineClampedLabel;
class SymbolView;

// One quick pin in the pinned section of the clipboard tab: a tilted pin,
// the beginning of the pinned text on one line, a mark while the text is
// worth saving as a snippet, and, while the row is lit (hovered or under
// the keyboard highlight), the bar that unpins it, saves it as a snippet,
// pastes it without formatting and removes it.
class QuickPinRowView : public ListRowView {
    Q_OBJECT
public:
    // `buttons`: the bar's buttons the picker offers (unpin and remove
    // always; save as snippet and plain paste when given).
    QuickPinRowView(const QuickPin& pin, bool isSuggested, const QList<RowButton>& buttons,
                    QWidget* parent = nullptr);

    const QuickPin& pin() const { return m_pin; }
    bool isSuggested() const { return m_suggested; }
    void setPin(const QuickPin& pin, bool isSuggested, const QList<RowButton>& buttons);
    QUuid rowId() const override { return m_pin.id; }

    // The line shown: the first 80 characters, then trimmed, so leading
    // blanks count toward the 80.
    static QString shownText(const QString& content);
    // The whole text up to 500 characters when it is longer than 50, else
    // none.
    static QString toolTipText(const QString& content);

    LineClampedLabel* textLabel() const { return m_text; }
    SymbolView* suggestionMark() const { return m_suggestionMark; }

protected:
    bool showsBar() const override { return isLit(); }
    void updateLook() override;

private:
    // Everything again, in the colours of the appearance now in use.
    void rebuild();
    void showPin();
    void rebuildBar();

    QuickPin m_pin;
    bool m_suggested;
    QList<RowButton> m_buttons;
    SymbolView* m_pinSymbol = nullptr;
    LineClampedLabel* m_text = nullptr;
    SymbolView* m_suggestionMark = nullptr;
};

} // namespace quorvane
