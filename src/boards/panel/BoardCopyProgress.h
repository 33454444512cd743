#pragma once

#include "ui/ProgressLine.h"

namespace quorvane {

class BoardAssetCopier;

// The line under the board's items while large files are being copied in:
// what is being added, how far along, and how much waits after it. The
// bar tells a screen reader its value as it moves. Hidden while nothing
// is copied.
class BoardCopyProgress : public ProgressLine {
    Q_OBJECT
public:
    explicit BoardCopyProgress(BoardAssetCopier& copier, QWidget* parent = nullptr);

private:
    void refresh();

    BoardAssetCopier& m_copier;
};

} // namespace quorvane
