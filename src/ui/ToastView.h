#pragma once

#include <QString>
#include <QWidget>

namespace quorvane {

// The card of a toast: its mark beside the message, on one line at its
// natural width. The message is drawn as plain text, never read as markup.
class ToastView : public QWidget {
    Q_OBJECT
public:
    // What the notice says of the action it follows.
    enum class Mark {
        done,    // a white checkmark on a green disc
        problem, // the warning triangle: refused, failed, or only partly done
    };

    explicit ToastView(const QString& message, Mark mark = Mark::done, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    Mark mark() const { return m_mark; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int minimumWidth = 200;
    static constexpr int minimumHeight = 44;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize textSize() const;

    QString m_message;
    Mark m_mark;
};

} // namespace quorvane
