#pragma once

#include <QWidget>

class QLabel;

namespace quorvane {

// One explanation card of the quick guide: the drawn keys Ctrl + V beside
// what a tap of them does, or (emphasised) what holding them does.
class ShortcutCard : public QWidget {
    Q_OBJECT
public:
    enum class Kind { tap, hold };

    explicit ShortcutCard(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }

    static QStringList keys() { return {QStringLiteral("Ctrl"), QStringLiteral("V")}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();
    QRectF keysRect() const;

    Kind m_kind;
    QWidget* m_keys;
    QLabel* m_first;
    QLabel* m_second;
};

} // namespace quorvane
