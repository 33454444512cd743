#pragma once

#include <QLineEdit>

namespace quorvane {

// The one-line text field of the editor cards: plain text on a softly
// rounded inset, with room around the text.
class DialogTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit DialogTextField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
