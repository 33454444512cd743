#pragma once

#include "store/ClipboardItem.h"

#include <QWidget>

namespace quorvane {

class StyledTextLabel;

// The line under a text preview with the text around the copied selection:
// an arrow, then the surrounding text with a blank for the copied part, in
// italics, on at most two lines.
class ContextLineView : public QWidget {
    Q_OBJECT
public:
    explicit ContextLineView(const ClipboardItem& item, QWidget* parent = nullptr);

    const StyledTextLabel* label() const { return m_label; }

private:
    StyledTextLabel* m_label;
};

} // namespace quorvane
