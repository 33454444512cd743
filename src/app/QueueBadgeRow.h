#pragma once

#include "store/ClipboardItem.h"

#include <QString>
#include <QWidget>

class QPainter;

namespace quorvane {

// One queued item in the paste-queue badge: its place in the queue in a
// round mark, a kind symbol for pictures and files, and a one-line label.
// A pasted item is ticked off, dimmed and struck through; one whose paste
// failed gets a warning mark instead, never the tick; the current one
// (what the next Ctrl+V pastes) stands out on a rounded background with
// the key hint. Clicks go on to the badge beneath.
class QueueBadgeRow : public QWidget {
    Q_OBJECT
public:
    enum class State { done, failed, current, upcoming };

    // `index` is the item's zero-based place in the queue.
    QueueBadgeRow(const ClipboardItem& item, int index, QWidget* parent = nullptr);

    // The state of the item at `index` while the queue stands at
    // `currentIndex`, with the steps in `failed` not pasted.
    static State stateFor(int index, int currentIndex, const QList<int>& failed = {});
    // "Image" for a picture, the file's name (or "File") for a file, else
    // the first 35 characters of the preview with line breaks made spaces.
    static QString label(const ClipboardItem& item);

    // The mark of a step that was not pasted: a red disc with "!".
    static void paintFailedMark(QPainter& painter, const QRectF& mark);

    // What the state means, as a screen reader reads it.
    static QString stateText(State state);
    void setState(State state);
    State state() const { return m_state; }
    int index() const { return m_index; }
    QString label() const { return m_label; }
    // "photo", "doc", or empty for text.
    QString kindSymbol() const { return m_kindSymbol; }
    // The label as drawn in the width the row has now.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, rowHeight}; }

    // The mark and 6 above and below it: with the 2 between rows, each item
    // takes the 40 pixels the badge's height allows it.
    static constexpr int rowHeight = 38;
    static QString keyHint() { return QStringLiteral("Ctrl+V"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QRectF hintRect() const;
    QRectF labelRect() const;

    int m_index;
    QString m_label;
    QString m_kindSymbol;
    State m_state = State::upcoming;
};

} // namespace quorvane
