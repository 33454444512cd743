/*
 * Builds the excluded applications as rows, each with an icon, a shown name, the raw window class
 * and a remove button. The constructor measures a throwaway row to fix the common height,
 * setEntries replaces the list and tells the base class which stretch changed, and makeRow turns a
 * position into a row from the current list. A click leaves through onRemove and alters nothing
 * here: the row goes only once the owner calls setEntries with the shorter list.
 */
#include "settings/ExcludedAppRows.h"

#include "platform/AppIconLookup.h"
#include "platform/DesktopEntryIndex.h"
#include "settings/ExcludedApps.h"
#include "settings/SettingsControls.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvane {

QLabel* ExcludedAppRows::appIcon(const QString& windowClass, DesktopEntryIndex* applications, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(16, 16);
    // Without an index, a matching entry or a usable icon the label stays blank at its fixed size,
    // so the names beside it still line up.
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
    : WindowedRows(parent), m_applications(applications)
{
    // Every row is as tall as a row with an icon, two one-line labels and
    // the remove button.
    QWidget* sample = rowFor(QStringLiteral("sample"));
    // The sample comes from rowFor because m_entries is still empty, so makeRow would have no
    // position to look up.
    setRowHeight(sample->sizeHint().height());
    delete sample;
}

void ExcludedAppRows::setEntries(const QStringList& windowClasses)
{
    // One entry added or removed costs one row, however long the list.
    const auto [head, tail] = sharedEnds(m_entries, windowClasses, std::equal_to<QString>());
    const int oldCount = int(m_entries.size());
    // The old count is read before this assignment, and entriesChanged follows it, so a makeRow
    // call made from there finds the new list.
    m_entries = windowClasses;
    entriesChanged(oldCount, int(m_entries.size()), head, tail);
}

QWidget* ExcludedAppRows::makeRow(int position) { return rowFor(m_entries.at(position)); }

QWidget* ExcludedAppRows::rowFor(const QString& windowClass)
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
    // The lambda keeps the window class and not the position, so a click names the right entry
    // even after rows above it came or went. onRemove is read at click time and may be set after
    // the rows exist.
    connect(remove, &QAbstractButton::clicked, this, [this, windowClass] {
        if (onRemove)
            onRemove(windowClass);
    });
    return row;
}

} // namespace quorvane
