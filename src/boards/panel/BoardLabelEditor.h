#pragma once

#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/PanelDialogLayer.h"

#include <QUuid>

class QLineEdit;

namespace quorvane {

class BoardPanelState;
class DialogButton;

// The small dialog over the board panel in which the user gives one item of
// the open board a label, or removes it by saving an empty field. The label
// is one line of at most 80 characters: a line break typed or pasted becomes
// a space. Return and "Save" store it, Escape, "Cancel" and a click on the
// dimmed backdrop close without storing. The top 46 pixels of the backdrop
// still move the panel.
//
// Which item is being labelled lives in the panel's state, so a dialog that
// takes precedence hides this one and it comes back when that one closes.
// While showing, the field takes the keyboard through the panel and gives it
// back on closing.
class BoardLabelEditor : public PanelDialogLayer {
    Q_OBJECT
public:
    static constexpr int maxLength = 80;

    BoardLabelEditor(BoardPanelState& state, QWidget* parent);

    // Opens for one item, the field holding its current label. A second
    // opening while open replaces the item and the text.
    void present(const QUuid& itemId, const QString& existing);
    // Stores the trimmed field (an empty one removes the label) and closes.
    void commit();
    // Closes without storing.
    void dismiss();

    // The field's text as it may stand: line breaks as spaces, at most
    // maxLength user-perceived characters.
    static QString filtered(const QString& text);

    QLineEdit* field() const { return m_field; }
    QWidget* card() const { return m_card; }
    DialogButton* saveButton() const { return m_save; }
    DialogButton* cancelButton() const { return m_cancel; }

protected:
    void placeCard() override;
    void backdropPressed(QMouseEvent*) override { dismiss(); }
    void escapePressed() override { dismiss(); }

private:
    void refresh();
    void close(const QUuid* storeFor);
    void filterField();

    BoardPanelState& m_state;
    PanelDialogCard* m_card = nullptr;
    QLineEdit* m_field = nullptr;
    DialogButton* m_cancel = nullptr;
    DialogButton* m_save = nullptr;
};

} // namespace quorvane
