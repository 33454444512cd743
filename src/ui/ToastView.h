#pragma once

#include <QString>
#include <QWidget>

namespace quorvane {

// The card of a toast: a white checkmark on a green disc beside the message,
// on one line at its natural width. The message is drawn as plain text,
// never read as markup.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(const QString& message, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int minimumWidth = 200;
    static constexpr int minimumHeight = 44;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize textSize() const;

    QString m_message;
};

} // namespace quorvane
