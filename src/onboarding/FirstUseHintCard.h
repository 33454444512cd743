#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace quorvane {

// The card of the first-use hint: an info mark, "Hold Ctrl+V for 1 second
// to open your clipboard history", and a close button.
class FirstUseHintCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 308;

    explicit FirstUseHintCard(QWidget* parent = nullptr);

    static QString message() { return QStringLiteral("Hold Ctrl+V for 1 second to open your clipboard history"); }
    QToolButton* closeButton() const { return m_close; }
    QLabel* label() const { return m_text; }

Q_SIGNALS:
    // The user closed the hint: it has done its job.
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    QLabel* m_icon;
    QLabel* m_text;
    QToolButton* m_close;
};

} // namespace quorvane
