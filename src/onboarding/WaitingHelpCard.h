#pragma once

#include <QWidget>

class QLabel;

namespace quorvane {

// The card the waiting step shows after a while: what keeps the gesture
// from working and what the user can do about it.
class WaitingHelpCard : public QWidget {
    Q_OBJECT
public:
    explicit WaitingHelpCard(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

} // namespace quorvane
