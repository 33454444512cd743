#pragma once

#include <QWidget>

class QAbstractButton;

namespace quorvane {

class SelectionBarButton;

// The bottom bar while history items are selected, under a hairline: from
// the left Deselect All and Merge (while at least two of the selected
// items are texts), a separator, Queue, Make Board and Paste; at the right
// how many items are selected and the delete button. No button is ever
// disabled: Merge is there or not.
class PickerSelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit PickerSelectionBar(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setMergeShown(bool shown);

    SelectionBarButton* deselectAllButton() const { return m_deselectAll; }
    SelectionBarButton* mergeButton() const { return m_merge; }
    SelectionBarButton* queueButton() const { return m_queue; }
    SelectionBarButton* makeBoardButton() const { return m_makeBoard; }
    SelectionBarButton* pasteButton() const { return m_paste; }
    SelectionBarButton* deleteButton() const { return m_delete; }
    // The buttons that show, left to right, as the keyboard moves among
    // them.
    QList<QAbstractButton*> keyboardButtons() const;

Q_SIGNALS:
    void deselectAllClicked();
    void mergeClicked();
    void queueClicked();
    void makeBoardClicked();
    void pasteClicked();
    void deleteClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SelectionBarButton* m_deselectAll;
    SelectionBarButton* m_merge;
    SelectionBarButton* m_queue;
    SelectionBarButton* m_makeBoard;
    SelectionBarButton* m_paste;
    SelectionBarButton* m_delete;
    QWidget* m_countLabel;
    int m_count = 0;
};

} // namespace quorvane
