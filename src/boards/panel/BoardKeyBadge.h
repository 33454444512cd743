#pragma once

#include <QWidget>

namespace quorvane {

// The key that pastes a board item while its board is open: the modifiers
// small and faint, the key itself bold, on a tinted accent capsule. The
// tooltip says how to use it.
class BoardKeyBadge : public QWidget {
    Q_OBJECT
public:
    explicit BoardKeyBadge(QChar key, QWidget* parent = nullptr);

    QChar key() const { return m_key; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The widest badge, so that the key column of every row is as wide.
    static int widestWidth();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar m_key;
};

} // namespace quorvane
