#pragma once

#include "settings/SettingsServices.h"
#include "settings/SettingsTab.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;

namespace quorvane {

class AboutTab;
class AiTab;
class BackupDialogOverlay;
class BackupTab;
class BoardsSettingsTab;
class ClipboardTab;
class GeneralTab;
class PrivacyTab;
class SettingsSidebar;
class ShortcutsTab;
class SnippetsTab;

// The settings window: a sidebar of tabs and the page of the chosen one.
// It is made once and kept; closing only hides it, so the chosen tab and
// everything typed or unfolded in the pages are there when it opens again.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(const SettingsServices& services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The tabs this window has, in sidebar order.
    QList<SettingsTab> tabs() const { return m_tabs; }
    bool hasTab(SettingsTab tab) const { return m_tabs.contains(tab); }
    SettingsTab selectedTab() const { return m_selected; }
    // Shows the tab; a tab the window does not have changes nothing.
    bool selectTab(SettingsTab tab);

    SettingsSidebar* sidebar() const { return m_sidebar; }
    QWidget* page(SettingsTab tab) const;
    GeneralTab* generalTab() const { return m_general; }
    ClipboardTab* clipboardTab() const { return m_clipboard; }
    PrivacyTab* privacyTab() const { return m_privacy; }
    AiTab* aiTab() const { return m_ai; }
    SnippetsTab* snippetsTab() const { return m_snippets; }
    BoardsSettingsTab* boardsTab() const { return m_boards; }
    ShortcutsTab* shortcutsTab() const { return m_shortcuts; }
    AboutTab* aboutTab() const { return m_about; }
    BackupTab* backupTab() const { return m_backup; }
    BackupDialogOverlay* backupDialogOverlay() const { return m_backupOverlay; }

    static constexpr QSize initialSize{600, 620};
    static constexpr QSize minimumSize{560, 580};

Q_SIGNALS:
    void tabSelected(SettingsTab tab);

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the window takes an open backup dialog away with it.
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape that no control of a page took closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addPage(SettingsTab tab, QWidget* page);
    void styleScrollBars();

    SettingsServices m_services;
    QList<SettingsTab> m_tabs;
    SettingsTab m_selected = SettingsTab::general;
    SettingsSidebar* m_sidebar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QHash<SettingsTab, QScrollArea*> m_scrollAreas;
    QHash<SettingsTab, QWidget*> m_pages;
    GeneralTab* m_general = nullptr;
    ClipboardTab* m_clipboard = nullptr;
    PrivacyTab* m_privacy = nullptr;
    AiTab* m_ai = nullptr;
    SnippetsTab* m_snippets = nullptr;
    BoardsSettingsTab* m_boards = nullptr;
    ShortcutsTab* m_shortcuts = nullptr;
    AboutTab* m_about = nullptr;
    BackupTab* m_backup = nullptr;
    BackupDialogOverlay* m_backupOverlay = nullptr;
};

} // namespace quorvane
