#pragma once

#include <QWidget>

class QLineEdit;

namespace quorvane {

class SymbolButton;

// The header's search group: a magnifying glass, the search field and,
// while there is text, a button that clears it, on a rounded input fill.
// It is never wider than 200 pixels, however long the text.
class PickerSearchBox : public QWidget {
    Q_OBJECT
public:
    explicit PickerSearchBox(const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    SymbolButton* clearButton() const { return m_clear; }

    static constexpr int maximumWidth = 200;

    // Text colours follow the appearance.
    void applyTheme();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLineEdit* m_field;
    SymbolButton* m_clear;
};

} // namespace quorvane
