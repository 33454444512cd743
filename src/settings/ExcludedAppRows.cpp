#include "settings/ExcludedAppRows.h"

#include "platform/AppIconLookup.h"
#include "platform/DesktopEntryIndex.h"
#include "settings/ExcludedApps.h"
#include "settings/SettingsControls.h"
#include "ui/Theme.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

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
    : QWidget(parent), m_applications(applications), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
}

void ExcludedAppRows::setEntries(const QStringList& windowClasses)
{
    const int keep = std::max(m_made, int(pageSize));
    clearRows();
    m_entries = windowClasses;
    makeRows(std::min(keep, int(m_entries.size())));
}

void ExcludedAppRows::makeNextPage()
{
    makeRows(std::min(m_made + int(pageSize), int(m_entries.size())));
}

void ExcludedAppRows::clearRows()
{
    // Later: the rebuild may run inside a click of a row's remove button.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    m_made = 0;
}

void ExcludedAppRows::makeRows(int upTo)
{
    for (; m_made < upTo; ++m_made)
        m_layout->addWidget(makeRow(m_entries.at(m_made)));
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
        makePagesUpToView();
    });
}

void ExcludedAppRows::makePagesUpToView()
{
    if (!m_area || !isVisible() || m_made >= m_entries.size())
        return;
    // The end of the rows made is in view, or scrolled past: the next page.
    QWidget* viewport = m_area->viewport();
    const int end = mapTo(viewport, QPoint(0, height())).y();
    if (end <= viewport->height())
        makeNextPage();
}

} // namespace quorvane
