#pragma once

#include <QWidget>

class QLabel;

namespace quorvane {

class BoardPanelState;
class PanelPillButton;
class PanelSymbolButton;

// The bar under the item list while items are selected: the count with
// "Deselect All" and a delete button, or, after that button, the question
// whether to delete with "Cancel" and the confirming delete.
class MultiSelectBar : public QWidget {
    Q_OBJECT
public:
    explicit MultiSelectBar(BoardPanelState& state, QWidget* parent = nullptr);

    QLabel* message() const { return m_message; }
    PanelPillButton* leftButton() const { return m_secondary; }
    PanelPillButton* rightButton() const { return m_delete; }
    void refresh();

Q_SIGNALS:
    // Items were removed by the confirmed delete.
    void itemsRemoved(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardPanelState& m_state;
    PanelSymbolButton* m_icon;
    QLabel* m_message;
    PanelPillButton* m_secondary;
    PanelPillButton* m_delete;
};

} // namespace quorvane
