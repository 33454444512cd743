#pragma once

#include <QWidget>

namespace quorvane {

// The Quorvane mark, drawn square at `size` pixels. It stands on a tile of
// its own, so one drawing serves light and dark backgrounds.
class LogomarkView : public QWidget {
    Q_OBJECT
public:
    explicit LogomarkView(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }


protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};

} // namespace quorvane
