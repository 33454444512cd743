#pragma once

#include <QWidget>

#include <memory>

namespace quorvane {

class DialogButton;
class PanelShadow;

// The question before a board is deleted, laid over the whole Boards tab:
// a dimmed backdrop that takes clicks and does nothing, and a card with the
// board's name, the warning, "Cancel" (also Escape) and "Delete". Tab goes
// round the two buttons only.
class BoardDeleteDialog : public QWidget {
    Q_OBJECT
public:
    BoardDeleteDialog(const QString& boardName, QWidget* parent);
    ~BoardDeleteDialog() override;

    DialogButton* cancelButton() const { return m_cancel; }
    DialogButton* deleteButton() const { return m_delete; }
    QWidget* card() const { return m_card; }

    static QString message();

Q_SIGNALS:
    void cancelled();
    void confirmed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_card;
    std::unique_ptr<PanelShadow> m_shadow;
    DialogButton* m_cancel;
    DialogButton* m_delete;
};

} // namespace quorvane
