#pragma once

#include <QColor>
#include <QToolButton>

class QMenu;

#include <optional>

namespace quorvane {

// A header button that is one symbol and opens its menu below itself when
// clicked (by the pointer, the keyboard or a screen reader), with no menu
// arrow: drawn like the other header symbols (quiet, in the text
// colour under the pointer), or in a tint of its own that marks a state.
// The menu is the owner's to fill, best when it is about to show.
class SymbolMenuButton : public QToolButton {
    Q_OBJECT
public:
    SymbolMenuButton(const QString& symbol, qreal symbolPixels, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    // A colour that replaces both the quiet and the hover colour.
    void setTint(const std::optional<QColor>& tint);
    std::optional<QColor> tint() const { return m_tint; }

    QMenu* popupMenu() const { return m_menu; }
    void openMenu();

    QSize sizeHint() const override { return {20, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_symbol;
    qreal m_symbolPixels;
    std::optional<QColor> m_tint;
    QMenu* m_menu;
    bool m_pressedByPointer = false;
};

} // namespace quorvane
