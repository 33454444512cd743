#pragma once

#include <QPushButton>

namespace quorvane {

// The quick guide's "Got it": a full-width pill in the text colour with
// the window's colour for its label, so it is dark in the light appearance
// and light in the dark one.
class GuideDismissButton : public QPushButton {
    Q_OBJECT
public:
    explicit GuideDismissButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(200, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
