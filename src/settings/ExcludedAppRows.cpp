#include "settings/ExcludedAppRows.h"

#include "platform/AppIconLookup.h"
#include "platform/DesktopEntryIndex.h"
#include "settings/ExcludedApps.h"
#include "settings/SettingsControls.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

namespace quorvane {

QLabel* ExcludedAppRows::appIcon(const QString& windowClass, DesktopEntryIndex* applications, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(16, 16);
    if (applications) {
        if (const auto entry = applications->entryForWindowClass(windowClass)) {
            const QIcon icon = AppIconLookup::iconForEntryValue(entry->icon);
            if (!icon.isNull())
                label->setPixmap(icon.pixmap(QSize(16, 16), label->devicePixelRatioF()));
        }
    }
    return label;
}

ExcludedAppRows::ExcludedAppRows(DesktopEntryIndex* applications, QWidget* parent)
    : QWidget(parent), m_applications(applications)
{
    // Every row is as tall as a row with an icon, two one-line labels and
    // the remove button.
    QWidget* sample = makeRow(QStringLiteral("sample"));
    m_rowHeight = sample->sizeHint().height();
    delete sample;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ExcludedAppRows::sizeHint() const
{
    const int count = int(m_entries.size());
    return QSize(200, count == 0 ? 0 : count * rowPitch() - spacing);
}

void ExcludedAppRows::setEntries(const QStringList& windowClasses)
{
    const int oldCount = int(m_entries.size());
    const int newCount = int(windowClasses.size());
    // What changed lies between the part at the start and the part at the
    // end that both lists share: one entry added or removed costs one row,
    // however long the list.
    int head = 0;
    while (head < oldCount && head < newCount && m_entries.at(head) == windowClasses.at(head))
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && m_entries.at(oldCount - 1 - tail) == windowClasses.at(newCount - 1 - tail))
        ++tail;
    const int oldEnd = oldCount - tail;
    const int shift = (newCount - tail) - oldEnd;
    QMap<int, QWidget*> rows;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.key() < head) {
            rows.insert(it.key(), it.value());
        } else if (it.key() >= oldEnd) {
            rows.insert(it.key() + shift, it.value());
        } else {
            // Later: the change may run inside a click of the row's remove button.
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    m_rows = rows;
    m_entries = windowClasses;
    updateGeometry();
    setFixedHeight(sizeHint().height());
    layoutRows();
}

QList<std::pair<int, QWidget*>> ExcludedAppRows::rowsInOrder() const
{
    QList<std::pair<int, QWidget*>> out;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

void ExcludedAppRows::layoutRows()
{
    // The entries in reach: those in and near the view of the area, else
    // the first page.
    int first = 0;
    int last = std::min(int(m_entries.size()), int(pageSize)) - 1;
    if (m_area && isVisible()) {
        QWidget* viewport = m_area->viewport();
        const int viewTop = -mapTo(viewport, QPoint()).y();
        const int reach = viewport->height();
        first = std::max(0, (viewTop - reach) / rowPitch());
        last = std::min(int(m_entries.size()) - 1, (viewTop + viewport->height() + reach) / rowPitch());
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
            m_rows.insert(i, makeRow(m_entries.at(i)));
    QWidget* previous = nullptr;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        it.value()->setGeometry(0, it.key() * rowPitch(), width(), m_rowHeight);
        it.value()->show();
        // The Tab order follows the rows as they show, whenever each was made.
        if (auto* button = it.value()->findChild<QAbstractButton*>()) {
            if (previous)
                QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
}

void ExcludedAppRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

QWidget* ExcludedAppRows::makeRow(const QString& windowClass)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(appIcon(windowClass, m_applications, row));
    const QString name = ExcludedApps::displayName(windowClass, m_applications);
    auto* nameLabel = new ThemedLabel(QStringLiteral("\u2022 ") + name, Theme::font(12), &Theme::primaryText, row);
    nameLabel->setWordWrap(false);
    layout->addWidget(nameLabel);
    auto* classLabel = new ThemedLabel(windowClass, Theme::font(10), &Theme::subtleText, row);
    classLabel->setWordWrap(false);
    layout->addWidget(classLabel);
    layout->addStretch(1);
    auto* remove =
        new BadgeIconButton(QStringLiteral("xmark.circle.fill"), 12, QSize(20, 20), &Theme::subtleText, false, row);
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove ") + name);
    layout->addWidget(remove);
    connect(remove, &QAbstractButton::clicked, this, [this, windowClass] {
        if (onRemove)
            onRemove(windowClass);
    });
    return row;
}

void ExcludedAppRows::showEvent(QShowEvent* event)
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
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ExcludedAppRows::queueCheck);
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ExcludedAppRows::queueCheck);
    }
    queueCheck();
}

void ExcludedAppRows::queueCheck()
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
