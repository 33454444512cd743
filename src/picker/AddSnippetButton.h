#pragma once

#include <QAbstractButton>

namespace quorvane {

// "+ Add Snippet" under the snippet rows: the width of the list, on a
// glass capsule. It never takes the keyboard, which stays with the list.
class AddSnippetButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AddSnippetButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
