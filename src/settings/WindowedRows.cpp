#include "settings/WindowedRows.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTimer>

namespace quorvane {

WindowedRows::WindowedRows(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize WindowedRows::sizeHint() const { return QSize(200, m_count == 0 ? 0 : m_count * rowPitch() - spacing); }

QList<std::pair<int, QWidget*>> WindowedRows::rowsInOrder() const
{
    QList<std::pair<int, QWidget*>> out;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

void WindowedRows::rowMoved(QWidget*, int) {}

void WindowedRows::setRowHeight(int height) { m_rowHeight = height; }

void WindowedRows::entriesChanged(int oldCount, int newCount, int head, int tail)
{
    const int oldEnd = oldCount - tail;
    const int shift = (newCount - tail) - oldEnd;
    QMap<int, QWidget*> rows;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.key() < head) {
            rows.insert(it.key(), it.value());
        } else if (it.key() >= oldEnd) {
            rows.insert(it.key() + shift, it.value());
            if (shift != 0)
                rowMoved(it.value(), it.key() + shift);
        } else {
            // Later: the change may run inside a click of one of the row's buttons.
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    m_rows = rows;
    m_count = newCount;
    updateGeometry();
    setFixedHeight(sizeHint().height());
    layoutRows();
}

void WindowedRows::layoutRows()
{
    // The entries in reach: those in and near the view of the area, else
    // the first page.
    int first = 0;
    int last = std::min(m_count, int(pageSize)) - 1;
    if (m_area && isVisible()) {
        QWidget* viewport = m_area->viewport();
        const int viewTop = -mapTo(viewport, QPoint()).y();
        const int reach = viewport->height();
        first = std::max(0, (viewTop - reach) / rowPitch());
        last = std::min(m_count - 1, (viewTop + viewport->height() + reach) / rowPitch());
        // The list grew short under a view scrolled far down: its end, until
        // the area catches up.
        if (first > last)
            first = std::max(0, last - (viewport->height() + reach) / rowPitch());
    }
    // Rows out of reach go, unless one of their controls has the keyboard.
    QWidget* focus = QApplication::focusWidget();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if ((it.key() >= first && it.key() <= last) || (focus && it.value()->isAncestorOf(focus))) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_rows.erase(it);
    }
    for (int i = first; i <= last; ++i)
        if (!m_rows.contains(i))
            m_rows.insert(i, makeRow(i));
    QWidget* previous = nullptr;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        it.value()->setGeometry(0, it.key() * rowPitch(), width(), m_rowHeight);
        it.value()->show();
        // The Tab order follows the rows as they show, whenever each was made.
        for (QAbstractButton* button : it.value()->findChildren<QAbstractButton*>()) {
            if (!(button->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
}

void WindowedRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

void WindowedRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Follow the scrolling of the area the list is shown in.
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(up);
    if (area && area != m_area) {
        if (m_area)
            disconnect(m_area->verticalScrollBar(), nullptr, this, nullptr);
        m_area = area;
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &WindowedRows::queueCheck);
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &WindowedRows::queueCheck);
    }
    queueCheck();
}

void WindowedRows::queueCheck()
{
    if (m_checkQueued)
        return;
    // After the layout has placed what changed.
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        layoutRows();
    });
}

} // namespace quorvane
