#pragma once

#include <QAbstractButton>

namespace quorvane {

// A flat button that is one symbol: drawn in the quiet metadata colour,
// and in the text colour while the pointer is over it.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, qreal symbolPixels, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setFrameSize(int size);

    QSize sizeHint() const override { return {m_frame, m_frame}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    qreal m_symbolPixels;
    int m_frame = 20;
    bool m_hovered = false;
};

} // namespace quorvane
