#pragma once

#include <QAbstractButton>

namespace quorvane {

// One choice of how a text becomes items: a radio mark beside a label over
// a quiet detail line; the whole row takes the click. Screen readers meet
// it as the radio button it is, though it is not exclusive by itself: its
// owner says which choice holds.
//
// The user chooses it by a click, from the keyboard (Tab reaches it; Space,
// Return or Enter chooses it) or by the accessibility "press" or "toggle"
// action; each says chosen(). Choosing it again leaves it chosen. The owner
// shows which choice holds with setSelected(), which says nothing.
class SplitChoiceRadio : public QAbstractButton {
    Q_OBJECT
public:
    SplitChoiceRadio(const QString& label, const QString& detail, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setTexts(const QString& label, const QString& detail);
    QString label() const { return m_label; }
    QString detail() const { return m_detail; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_label;
    QString m_detail;
    bool m_settingSelected = false;
};

} // namespace quorvane
