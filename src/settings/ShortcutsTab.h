#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace quorvane {

// A read-only card of the keys that copy, open the picker and work in it,
// each with its symbol, a short label and the keys drawn as key caps.
class ShortcutsTab : public QWidget {
    Q_OBJECT
public:
    struct Shortcut {
        QString symbol;
        QString text;
        QStringList keys; // caps, and the words "–", "," and "or" between them
    };
    static const QList<Shortcut>& shortcuts();

    // "–", "," and "or" stand between caps as plain words.
    static bool isSeparatorWord(const QString& key);

    explicit ShortcutsTab(QWidget* parent = nullptr);
};

// The keys of one shortcut, drawn as caps with separator words between.
class KeyCapsView : public QWidget {
    Q_OBJECT
public:
    explicit KeyCapsView(const QStringList& keys, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QStringList keys() const { return m_keys; }
    // The side padding of a cap: wider for keys of two or more characters.
    static int horizontalPadding(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QRectF> layoutKeys() const;
    QStringList m_keys;
};

} // namespace quorvane
