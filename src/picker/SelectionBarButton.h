#pragma once

#include <QAbstractButton>

namespace quorvane {

// A button of the multi-select bar: a symbol and a word on a glass pill
// ("Merge", "Queue"), the same on the accent capsule for the main action
// ("Paste"), or a lone symbol in the danger colour on a pill ("Delete").
// Without a symbol only the word shows ("Deselect All").
class SelectionBarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { pill, accent, danger };

    SelectionBarButton(const QString& symbol, const QString& text, Look look, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    Look look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Look m_look;
};

} // namespace quorvane
