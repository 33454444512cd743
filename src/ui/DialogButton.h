#pragma once

#include <QAbstractButton>

class QPainter;

namespace quorvane {

// A text button of an editor card's button row: quiet text ("Cancel"),
// the prominent action on an accent capsule ("Save"), a destructive one on
// a danger capsule ("Clear All"), or white text on an accent capsule, the
// action of a notice ("Undo"). Its size is fixed when it is made: the
// dialogs' regular one, the notice's compact capsule, or the small one of
// the add form inside the list.
// Tab reaches a button, which then shows that it has the keyboard, and
// Space, Return or Enter presses it; a click never takes the keyboard from
// the card's text field.
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { plain, prominent, destructive, notice };
    enum class Size {
        regular, // 12-pixel text; a capsule 14 pixels wider and 6 taller on each side
        compact, // 12-pixel text; a capsule 12 and 5 around it
        small,   // 11-pixel text; a capsule 10 and 4 around it
    };

    DialogButton(const QString& text, Look look, QWidget* parent = nullptr);
    DialogButton(const QString& text, Look look, Size size, QWidget* parent = nullptr);

    Look look() const { return m_look; }
    Size buttonSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont textFont() const;
    void paintFocusRing(QPainter& painter, const QColor& textColor);

    Look m_look;
    Size m_size;
};

} // namespace quorvane
