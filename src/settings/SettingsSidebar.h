#pragma once

#include "settings/SettingsTab.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QWidget>

namespace quorvane {

// One entry of the sidebar: the tab's symbol and label, on a soft highlight
// while its tab is shown.
class SidebarItem : public QAbstractButton {
    Q_OBJECT
public:
    SidebarItem(SettingsTab tab, QWidget* parent = nullptr);
    SettingsTab tab() const { return m_tab; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTab m_tab;
};

// The column on the left of the settings window: the mark and name, then
// one entry per tab the window has.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    SettingsSidebar(const QList<SettingsTab>& tabs, QWidget* parent = nullptr);

    void setSelected(SettingsTab tab);
    SidebarItem* item(SettingsTab tab) const { return m_items.value(tab); }

    static constexpr int width = 170;

Q_SIGNALS:
    void tabChosen(SettingsTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHash<SettingsTab, SidebarItem*> m_items;
};

} // namespace quorvane
