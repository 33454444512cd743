#pragma once

#include "ui/ProgressLine.h"

namespace quorvane {

class BoardSession;

// The line under the board's items while a long list of texts is being
// added (Add Text split into many items): how many are in, of how many.
// The bar tells a screen reader its value as it moves. Hidden otherwise.
class BoardAddProgress : public ProgressLine {
    Q_OBJECT
public:
    explicit BoardAddProgress(BoardSession& session, QWidget* parent = nullptr);

private:
    void show(qsizetype done, qsizetype total);
};

} // namespace quorvane
