#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace quorvane {

// A symbol and a text on a capsule: the glass pill of "New Board" and
// "Import Board…" (as wide as it is given), or the accent capsule of "Try
// sample board". Its tooltip is its help text; its text its accessible name.
// Tab reaches it, with a ring inside its edge, and Space, Return or Enter
// press it.
class SymbolTextButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { glassPill, accent };
    SymbolTextButton(const QString& symbol, const QString& text, Look look, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Look m_look;
};

// "BOARDS  3  ────": a section title, its count on a badge and a rule.
class BoardsSectionHeader : public QWidget {
    Q_OBJECT
public:
    BoardsSectionHeader(const QString& title, int count, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    int count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    int m_count;
};

} // namespace quorvane
