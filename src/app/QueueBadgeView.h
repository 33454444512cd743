#pragma once

#include "app/QueueBadgeRow.h"
#include "store/ClipboardItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QPropertyAnimation;
class QScrollArea;

namespace quorvane {

class PasteQueue;

// The card inside the paste-queue badge. While the queue runs: a header
// with the progress ("Queue 2/5") and a cancel button, and below it one
// row per queued item, the current row scrolled to the middle. When the
// queue is complete: only the "Queue complete!" row.
//
// The view follows the queue's position by itself. A stopped queue empties
// itself, but the view keeps showing where it stood, so the card does not
// go blank while it says "done" or fades out.
//
// Dragging the card's empty parts moves the window. The view moves it by
// itself rather than through the window manager, whose move would grab the
// keyboard from the window in front for the length of the drag.
class QueueBadgeView : public QWidget {
    Q_OBJECT
public:
    explicit QueueBadgeView(PasteQueue& queue, QWidget* parent = nullptr);

    // Run by the cancel button.
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    void setShowDone(bool showDone);
    bool showDone() const { return m_showDone; }
    // Takes the queue's items and position afresh and brings the current
    // row to the middle, scrolling there when `animated`, else at once.
    void reload(bool animated = false);
    void setScrollDurationMs(int ms) { m_scrollMs = ms; }

    // "Queue " with the current item's place and the number of items.
    static QString title(int currentIndex, int count);
    QString title() const { return title(m_currentIndex, int(m_items.size())); }
    // "Queue complete!" when every step was pasted; else how many were not,
    // so the end of a queue never claims what did not happen.
    static QString doneText(int failedCount = 0);
    QString shownDoneText() const { return doneText(int(m_failed.size())); }

    QList<QueueBadgeRow*> rows() const { return m_rows; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QScrollArea* list() const { return m_list; }

    static constexpr int cardWidth = 280;
    static constexpr int headerHeight = 46;
    // The done row with its padding: the card's whole height once done.
    static constexpr int doneHeight = 14 + 26 + 14;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followQueue();
    void tellTitle();
    void take(const QList<ClipboardItem>& items, int currentIndex, const QList<int>& failed);
    void rebuildRows();
    void scrollToCurrent(bool animated);
    void placeChildren();
    void paintHeader(QPainter& painter);
    void paintDoneRow(QPainter& painter);

    PasteQueue& m_queue;
    std::function<void()> m_onCancel;
    bool m_showDone = false;
    QList<ClipboardItem> m_items;
    int m_currentIndex = 0;
    QList<int> m_failed;
    int m_scrollMs = 200;

    QAbstractButton* m_cancel;
    QScrollArea* m_list;
    QWidget* m_rowsHost;
    QList<QueueBadgeRow*> m_rows;
    QPointer<QPropertyAnimation> m_scroll;
    std::optional<QPoint> m_dragOffset; // pointer to window origin, while dragging
};

} // namespace quorvane
