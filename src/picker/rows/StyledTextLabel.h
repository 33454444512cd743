#pragma once

#include "ui/StyledText.h"

#include <QWidget>

#include <memory>

namespace quorvane {

class StyledTextLayout;

// A label for a styled text of at most `lineLimit` lines that takes the
// width it is given and is as high as the lines it shows, measured in the
// fonts they are set in.
class StyledTextLabel : public QWidget {
    Q_OBJECT
public:
    StyledTextLabel(int lineLimit, qreal lineSpacing, QWidget* parent = nullptr);
    ~StyledTextLabel() override;

    void setStyledText(const StyledText& text);
    const StyledText& styledText() const { return m_text; }
    int lineLimit() const { return m_lineLimit; }

    // The layout at the label's current width.
    const StyledTextLayout& textLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const StyledTextLayout& layoutAt(qreal width) const;
    void invalidate();

    StyledText m_text;
    int m_lineLimit;
    qreal m_lineSpacing;
    mutable std::unique_ptr<StyledTextLayout> m_layout;
};

} // namespace quorvane
