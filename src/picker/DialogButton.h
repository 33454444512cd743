#pragma once

#include <QAbstractButton>

namespace quorvane {

// A text button of an editor card's button row: quiet text ("Cancel"),
// the prominent action on an accent capsule ("Save"), a destructive one on
// a danger capsule ("Clear All"), or the small accent capsule of a notice
// ("Undo").
// Buttons never take the keyboard, which stays in the card's text field.
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { plain, prominent, destructive, compact };

    DialogButton(const QString& text, Look look, QWidget* parent = nullptr);

    Look look() const { return m_look; }
    // The smaller size of a form inside the list: 11-pixel text, a
    // tighter capsule.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    Look m_look;
    bool m_compact = false;
};

} // namespace quorvane
