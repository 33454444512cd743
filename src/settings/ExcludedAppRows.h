#pragma once

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QLabel;

namespace quorvane {

class DesktopEntryIndex;

// The rows of the user's excluded applications, one per entry in its
// stored order, each with its remove button. A list may be very long (a
// settings file written by another tool): the list is as tall as all its
// rows, but rows exist only for the entries in and near the view of the
// area it scrolls in (a page of them without one), placed by hand, so that
// showing the list, scrolling it and changing one entry cost the same
// whatever its length.
class ExcludedAppRows : public QWidget {
    Q_OBJECT
public:
    // The rows made without a scrolling area to follow.
    static constexpr int pageSize = 20;

    ExcludedAppRows(DesktopEntryIndex* applications, QWidget* parent = nullptr);

    // Shows `windowClasses`. Rows of entries that stay are kept (moved to
    // their new place): only the entries that came or went make or lose a
    // row.
    void setEntries(const QStringList& windowClasses);
    const QStringList& entries() const { return m_entries; }
    int madeRows() const { return int(m_rows.size()); }
    // The rows there are, top to bottom, with the position of each one's entry.
    QList<std::pair<int, QWidget*>> rowsInOrder() const;
    // The height of one row and the gap below it.
    int rowPitch() const { return m_rowHeight + spacing; }

    std::function<void(const QString& windowClass)> onRemove;

    // A 16-pixel application icon, when the application is installed.
    static QLabel* appIcon(const QString& windowClass, DesktopEntryIndex* applications, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int spacing = 4;
    QWidget* makeRow(const QString& windowClass);
    void queueCheck();
    // Makes the rows in reach, lets go of the others and places them all.
    void layoutRows();

    DesktopEntryIndex* m_applications;
    QPointer<QAbstractScrollArea> m_area;
    QStringList m_entries;
    QMap<int, QWidget*> m_rows; // by the position of their entry
    int m_rowHeight = 0;
    bool m_checkQueued = false;
};

} // namespace quorvane
