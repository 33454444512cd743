#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

namespace quorvane {

// A line of small text over a thin bar, for work that runs beside the
// user's: what it is doing and how far along. The bar tells a screen
// reader the same text as it moves.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(QWidget* parent = nullptr);

    QString text() const;
    QProgressBar* bar() const { return m_bar; }

protected:
    // `done` of `total`; a busy bar when how far along is not known.
    void setProgress(const QString& text, std::optional<std::pair<qint64, qint64>> doneOfTotal);

private:
    void applyLook();

    QLabel* m_label;
    QProgressBar* m_bar;
};

} // namespace quorvane
