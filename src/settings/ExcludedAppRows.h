#pragma once

#include "settings/WindowedRows.h"

#include <QStringList>

#include <functional>

class QLabel;

namespace quorvane {

class DesktopEntryIndex;

// The rows of the user's excluded applications, one per entry in its
// stored order, each with its remove button; a list of any length (a
// settings file written by another tool) costs what its rows in view cost.
class ExcludedAppRows : public WindowedRows {
    Q_OBJECT
public:
    ExcludedAppRows(DesktopEntryIndex* applications, QWidget* parent = nullptr);

    // Shows `windowClasses`. Rows of entries that stay are kept (moved to
    // their new place): only the entries that came or went make or lose a
    // row.
    void setEntries(const QStringList& windowClasses);
    const QStringList& entries() const { return m_entries; }

    std::function<void(const QString& windowClass)> onRemove;

    // A 16-pixel application icon, when the application is installed.
    static QLabel* appIcon(const QString& windowClass, DesktopEntryIndex* applications, QWidget* parent);

protected:
    QWidget* makeRow(int position) override;

private:
    QWidget* rowFor(const QString& windowClass);

    DesktopEntryIndex* m_applications;
    QStringList m_entries;
};

} // namespace quorvane
