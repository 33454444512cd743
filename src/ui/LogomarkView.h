#pragma once

#include <QWidget>

namespace quorvane {

// The Quorvane mark, drawn square at `size` pixels, in its light variant on
// dark backgrounds.
class LogomarkView : public QWidget {
    Q_OBJECT
public:
    explicit LogomarkView(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

    // The resource drawn for an appearance.
    static QString resourcePath(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};

} // namespace quorvane
