#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quorvane {

class BoardSession;

// The line under the board's items while a long list of texts is being
// added (Add Text split into many items): how many are in, of how many.
// The bar tells a screen reader its value as it moves. Hidden otherwise.
class BoardAddProgress : public QWidget {
    Q_OBJECT
public:
    explicit BoardAddProgress(BoardSession& session, QWidget* parent = nullptr);

    QString text() const;
    QProgressBar* bar() const { return m_bar; }

private:
    void show(qsizetype done, qsizetype total);
    void applyLook();

    QLabel* m_label;
    QProgressBar* m_bar;
};

} // namespace quorvane
