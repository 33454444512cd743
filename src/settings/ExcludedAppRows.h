#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QLabel;
class QVBoxLayout;

namespace quorvane {

class DesktopEntryIndex;

// The rows of the user's excluded applications, one per entry in its
// stored order, each with its remove button. A list may be very long (a
// settings file written by another tool): rows are made a page at a time,
// the next page once the end of the rows made is scrolled into view (or
// past), so that showing the list costs the same whatever its length.
class ExcludedAppRows : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    ExcludedAppRows(DesktopEntryIndex* applications, QWidget* parent = nullptr);

    // Shows `windowClasses`; as many rows as were made before are made
    // again (at least a page), so the list keeps the place the user
    // scrolled to.
    void setEntries(const QStringList& windowClasses);
    const QStringList& entries() const { return m_entries; }
    int madeRows() const { return m_made; }
    // Makes the next page now (what coming into view does).
    void makeNextPage();

    std::function<void(const QString& windowClass)> onRemove;

    // A 16-pixel application icon, when the application is installed.
    static QLabel* appIcon(const QString& windowClass, DesktopEntryIndex* applications, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearRows();
    void makeRows(int upTo);
    QWidget* makeRow(const QString& windowClass);
    void queueCheck();
    void makePagesUpToView();

    DesktopEntryIndex* m_applications;
    QVBoxLayout* m_layout;
    QPointer<QAbstractScrollArea> m_area;
    QStringList m_entries;
    int m_made = 0;
    bool m_checkQueued = false;
};

} // namespace quorvane
