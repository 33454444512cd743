#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quorvane {

class BoardAssetCopier;

// The line under the board's items while large files are being copied in:
// what is being added, how far along, and how much waits after it. The
// bar tells a screen reader its value as it moves. Hidden while nothing
// is copied.
class BoardCopyProgress : public QWidget {
    Q_OBJECT
public:
    explicit BoardCopyProgress(BoardAssetCopier& copier, QWidget* parent = nullptr);

    QString text() const;
    QProgressBar* bar() const { return m_bar; }

private:
    void refresh();
    void applyLook();

    BoardAssetCopier& m_copier;
    QLabel* m_label;
    QProgressBar* m_bar;
};

} // namespace quorvane
