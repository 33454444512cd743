#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabBar;

namespace quorvane {

class PickerViewModel;

// The picker's content: the tabs, the search field and the rows the
// keyboard reaches, drawn from a PickerViewModel that holds every rule.
// Built anew for every showing of the picker.
class PickerView : public QWidget {
    Q_OBJECT
public:
    explicit PickerView(PickerViewModel& model, QWidget* parent = nullptr);

    PickerViewModel& model() const { return m_model; }
    QLineEdit* searchField() const { return m_search; }
    QListWidget* rowList() const { return m_rows; }
    QTabBar* tabBar() const { return m_tabs; }

    // The search field holds text an input method has not committed yet;
    // the arrows and Tab then belong to the input method.
    bool isSearchComposing() const { return m_composing; }

    // The key routing tells the search field by this placeholder.
    static QString searchPlaceholder() { return QStringLiteral("Search..."); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void showHighlight();
    void syncTabBar();

    PickerViewModel& m_model;
    QTabBar* m_tabs;
    QLineEdit* m_search;
    QListWidget* m_rows;
    bool m_composing = false;
};

} // namespace quorvane
