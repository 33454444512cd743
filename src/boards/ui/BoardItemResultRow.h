#pragma once

#include "boards/ui/BoardsTabRules.h"

#include <QWidget>

namespace quorvane {

// One item found by the Boards tab's search: its type, its own label, a
// one-line preview and a chip with its board's colour and name. A click
// opens the board at the item.
class BoardItemResultRow : public QWidget {
    Q_OBJECT
public:
    explicit BoardItemResultRow(const BoardsTabRules::ItemResult& result, QWidget* parent = nullptr);

    const BoardsTabRules::ItemResult& result() const { return m_result; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    bool isHovering() const { return m_hovering; }
    // What a click does: the item's board opens at the item.
    void open() { Q_EMIT clicked(); }

    // The symbol of an item's type.
    static QString typeSymbol(BoardItemType type);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BoardsTabRules::ItemResult m_result;
    bool m_hovering = false;
    bool m_highlighted = false;
};

} // namespace quorvane
