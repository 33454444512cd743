#pragma once

#include <QAbstractButton>

namespace quorvane {

// One choice of how a text becomes items: a radio mark beside a label over
// a quiet detail line; the whole row takes the click.
class SplitChoiceRadio : public QAbstractButton {
    Q_OBJECT
public:
    SplitChoiceRadio(const QString& label, const QString& detail, QWidget* parent = nullptr);

    void setTexts(const QString& label, const QString& detail);
    QString label() const { return m_label; }
    QString detail() const { return m_detail; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_detail;
};

} // namespace quorvane
