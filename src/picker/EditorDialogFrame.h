#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class PanelShadow;

// The modal card that the picker's inline editors share: a dimmed backdrop
// over the whole picker and, centred on it, a rounded card holding the
// editor's rows. A click on the backdrop reports itself; what it means is
// the editor's business. Mouse input never reaches the picker beneath.
//
// A click on the card where nothing takes the keyboard (a colour swatch, a
// button, the card itself) leaves the keyboard with the editor's field
// that last had it, rather than with the picker beneath. Tab and Shift+Tab
// go round the card's fields and buttons and never leave the card.
//
// The owner makes the frame a child covering the picker's whole area.
class EditorDialogFrame : public QWidget {
    Q_OBJECT
public:
    explicit EditorDialogFrame(int maxCardWidth, QWidget* parent = nullptr);
    ~EditorDialogFrame() override;

    QWidget* card() const { return m_card; }
    // How dark the backdrop is (30 % by default) and how far the card keeps
    // from the picker's edges (24 by default).
    void setBackdropOpacity(qreal opacity);
    void setOuterPadding(int padding);
    // Where the editor stacks its rows.
    QVBoxLayout* cardLayout() const { return m_cardLayout; }

Q_SIGNALS:
    void backdropClicked();

protected:
    // A plain-text line of the card in the given font and colour.
    static QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeCard();
    bool onBackdrop(const QPointF& position) const;

    int m_maxCardWidth;
    qreal m_backdropOpacity = 0.30;
    int m_outerPadding = 24;
    QWidget* m_card;
    std::unique_ptr<PanelShadow> m_shadow;
    QVBoxLayout* m_cardLayout;
    bool m_backdropPressed = false;
    QPointer<QWidget> m_lastFocus; // the card's control that last had the keyboard
};

} // namespace quorvane
