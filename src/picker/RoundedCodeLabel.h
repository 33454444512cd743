#pragma once

#include "picker/RoundedCodeText.h"

#include <QWidget>

#include <memory>

namespace quorvane {

// A label of at most a few lines whose inline-code spans sit on rounded
// backgrounds. It takes the width it is given and asks for the height of
// its line limit; the text re-wraps whenever it is drawn at a new width.
// The line limit is fixed when the label is made.
class RoundedCodeLabel : public QWidget {
    Q_OBJECT
public:
    explicit RoundedCodeLabel(int lineLimit = 2, QWidget* parent = nullptr);
    ~RoundedCodeLabel() override;

    void setContent(const InlineCodeText& content, const RoundedCodeText::Style& style);
    const RoundedCodeText* text() const { return m_text.get(); }
    int lineLimit() const { return m_lineLimit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lineLimit;
    std::unique_ptr<RoundedCodeText> m_text;
};

} // namespace quorvane
