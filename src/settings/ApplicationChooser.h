#pragma once

#include "platform/DesktopEntryIndex.h"

#include <QDialog>
#include <QIcon>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane {

// Lets the user pick one of the installed applications, shown by name and
// icon and filtered by what is typed.
class ApplicationChooser : public QDialog {
    Q_OBJECT
public:
    ApplicationChooser(const QList<DesktopEntry>& applications, QWidget* parent = nullptr);

    std::optional<DesktopEntry> chosen() const;
    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }

    // Runs the dialog over `parent`; none when cancelled.
    static std::optional<DesktopEntry> choose(QWidget* parent, DesktopEntryIndex& applications);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void filter(const QString& text);
    // The application of the list's current row, by its place in
    // m_applications.
    std::optional<int> chosenIndex() const;

    QList<DesktopEntry> m_applications;
    QList<QIcon> m_icons; // each application's, looked up once
    QLineEdit* m_search;
    QListWidget* m_list;
    QPushButton* m_add;
};

} // namespace quorvane
