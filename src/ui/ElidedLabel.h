#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace quorvane {

// One line of text in one font and colour, cut with an ellipsis at its end
// when narrower than the text. It takes no clicks.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    // The text as kept: at most maxCharacters of its start.
    QString text() const { return m_text; }
    static constexpr qsizetype maxCharacters = 1000;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace quorvane
