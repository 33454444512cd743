#pragma once

#include "boards/PasteSplit.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/PanelDialogLayer.h"
#include "ui/PanelShadow.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvane {

class BoardPanelState;
class DialogButton;
class HighlightedTextEditor;
class SplitChoiceList;
class SplitTextForm;
class SplitChoiceRadio;

// The dialog over the board panel in which the user rewrites the text of one
// item and chooses whether it stays one item or becomes several in its place
// (by paragraphs or by lines). The editor tints the parts that will become
// items. "Cancel" and Escape close without change; the save button applies
// the edit. A click on the dimmed backdrop does nothing, so a long edit is
// not lost to a stray click; the top 46 pixels still move the panel.
//
// Which item is being edited lives in the panel's state, so the dialog shows
// exactly while that is set and no dialog before it in the panel's order is
// open. While it shows, the editor takes the keyboard through the panel; the
// dialog's own closing gives it back.
class BoardEditItemDialog : public PanelDialogLayer {
    Q_OBJECT
public:
    struct Services {
        std::function<void(const QString&)> showToast;
    };

    BoardEditItemDialog(BoardPanelState& state, Services services, QWidget* parent = nullptr);

    // Opens on the item of the open board with this id, holding its text and
    // keeping it together; nothing when the board has no such item.
    void present(const QUuid& itemId);
    // Applies the edit and closes. A blank text changes nothing and the
    // dialog stays; an item removed meanwhile closes the dialog unchanged.
    void commit();
    // Closes without changing the board.
    void dismiss();

    bool isShowing() const { return isShownAsWanted(); }
    std::optional<QUuid> editingItemId() const;

    QString text() const;
    void setText(const QString& text);
    PasteSplitMode splitMode() const { return m_mode; }
    void setSplitMode(PasteSplitMode mode);
    PasteSplit::Counts counts() const { return m_counts; }

    // The save button's title for a mode and the text's counts: "Save", or
    // "Save N items" when the mode splits into at least two.
    static QString commitButtonLabel(PasteSplitMode mode, const PasteSplit::Counts& counts);
    // The notice after a save: a board that is in the library needs saving
    // again to keep the change.
    static QString updatedNotice(bool boardIsSaved);

    HighlightedTextEditor* editor() const { return m_editor; }
    QWidget* choiceSection() const;
    SplitChoiceRadio* keepChoice() const;
    SplitChoiceRadio* paragraphsChoice() const;
    SplitChoiceRadio* linesChoice() const;
    DialogButton* saveButton() const { return m_save; }
    DialogButton* cancelButton() const { return m_cancel; }
    QWidget* card() const { return m_card; }

protected:
    void placeCard() override;
    void escapePressed() override { dismiss(); }
    void paintBackdrop(QPainter& painter) override;

private:
    void refreshVisibility();
    void refreshControls();
    void setEditingItem(const std::optional<QUuid>& itemId);
    void apply(const QUuid& itemId, const QString& text, PasteSplitMode mode);

    BoardPanelState& m_state;
    Services m_services;
    PasteSplitMode m_mode = PasteSplitMode::single;
    PasteSplit::Counts m_counts;

    PanelDialogCard* m_card = nullptr;
    PanelShadow m_shadow{12, QColor(0, 0, 0, 64), 16, QPoint(0, 4)};
    SplitTextForm* m_form = nullptr;
    HighlightedTextEditor* m_editor = nullptr;
    DialogButton* m_cancel = nullptr;
    DialogButton* m_save = nullptr;
};

} // namespace quorvane
