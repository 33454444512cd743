#pragma once

#include <QString>
#include <QWidget>

namespace quorvane {

// A borderless button of a symbol and a short text, both accent-coloured,
// as the error box of a translation offers it.
class AccentTextButton : public QWidget {
    Q_OBJECT
public:
    AccentTextButton(const QString& icon, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_icon;
    QString m_text;
    bool m_pressed = false;
};

} // namespace quorvane
