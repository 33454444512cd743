#pragma once

#include "settings/SettingsServices.h"

#include <QWidget>

namespace quorvane {

class BackupDialogOverlay;
class BackupFlows;
class PillButton;
class SettingsToggleRow;
class ThemedLabel;

// The Backup tab: what a backup includes, Export… and Import…, and while
// one of them works, how far it has come.
class BackupTab : public QWidget {
    Q_OBJECT
public:
    // Offered when there is a store and a private folder to work in.
    static bool isOffered(const SettingsServices& services)
    {
        return services.store && !services.tempDir.isEmpty();
    }

    BackupTab(const SettingsServices& services, BackupDialogOverlay* overlay, QWidget* parent = nullptr);

    BackupFlows* flows() const { return m_flows; }
    SettingsToggleRow* historyRow() const { return m_history; }
    SettingsToggleRow* boardsRow() const { return m_boards; }
    SettingsToggleRow* snippetsRow() const { return m_snippets; }
    PillButton* exportButton() const { return m_export; }
    PillButton* importButton() const { return m_import; }
    ThemedLabel* nothingSelectedHint() const { return m_hint; }
    ThemedLabel* progressLabel() const { return m_progress; }
    PillButton* cancelButton() const { return m_cancel; }

    // Follows the store, the switches and the work under way.
    void refresh();

private:
    SettingsServices m_services;
    BackupFlows* m_flows;
    SettingsToggleRow* m_history;
    SettingsToggleRow* m_boards;
    SettingsToggleRow* m_snippets;
    PillButton* m_export;
    PillButton* m_import;
    ThemedLabel* m_hint;
    ThemedLabel* m_progress;
    PillButton* m_cancel;
};

} // namespace quorvane
