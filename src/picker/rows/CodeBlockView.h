#pragma once

#include "ui/StyledText.h"

#include <QWidget>

namespace quorvane {

class StyledTextLabel;

// A code item's preview: its first lines, highlighted, at most three, on a
// rounded code-coloured panel as wide as the column.
class CodeBlockView : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineLimit = 3;
    static constexpr qreal lineSpacing = 3;

    explicit CodeBlockView(const StyledText& code, QWidget* parent = nullptr);

    const StyledTextLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyledTextLabel* m_label;
};

} // namespace quorvane
