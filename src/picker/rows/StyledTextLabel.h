#pragma once

#include "picker/rows/StyledText.h"

#include <QWidget>

#include <memory>

namespace quorvane {

class StyledTextLayout;

// A label for a styled text of at most `lineLimit` lines that takes the
// width it is given. With `reserveAllLines` it always asks for the height
// of its whole line limit, so that previews of one kind line up; otherwise
// it is as high as the lines it shows.
class StyledTextLabel : public QWidget {
    Q_OBJECT
public:
    StyledTextLabel(int lineLimit, qreal lineSpacing, bool reserveAllLines, QWidget* parent = nullptr);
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
    bool m_reserveAllLines;
    mutable std::unique_ptr<StyledTextLayout> m_layout;
};

} // namespace quorvane
