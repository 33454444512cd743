#pragma once

#include "settings/SettingsServices.h"
#include "store/StoreSettings.h"

#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace quorvane {

class DisclosureGroup;
class ExcludedAppRows;
class PillButton;
class SettingsToggleRow;
class ThemedLabel;

// What capture skips and records, how long the history is kept and
// whether it reaches the disk, the screen-lock clear and the quick wipe,
// under a card that tells in plain sentences how the clipboard is treated.
class PrivacyTab : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyTab(const SettingsServices& services, QWidget* parent = nullptr);

    SettingsToggleRow* row(const QString& title) const;
    DisclosureGroup* presetList() const { return m_presetList; }
    DisclosureGroup* privacyDetails() const { return m_details; }
    QWidget* presetRows() const { return m_presetRows; }
    ExcludedAppRows* customRows() const { return m_customRows; }
    ThemedLabel* customListHint() const { return m_customHint; }
    PillButton* addAppButton() const { return m_addApp; }
    QComboBox* retentionMenu() const { return m_retention; }
    ThemedLabel* historyFolderBullet() const { return m_folderBullet; }
    ThemedLabel* contextUnavailableNote() const { return m_contextNote; }
    ThemedLabel* screenLockUnavailableNote() const { return m_lockNote; }
    ThemedLabel* wipeFailureNote() const { return m_wipeNote; }
    PillButton* openFolderButton() const { return m_openFolder; }
    PillButton* showLogButton() const { return m_showLog; }

    // The user picked an application to exclude (what "Add app…" leads to).
    void addExcludedApp(const QString& windowClass);
    void removeExcludedApp(const QString& windowClass);

    // The folder as the user knows it: the home folder written as "~".
    static QString displayPath(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A switch bound to one setting of the store: it shows the setting and
    // writes and saves it when flipped.
    SettingsToggleRow* addSwitch(QVBoxLayout* layout, const QString& title, const QString& description,
                                 bool StoreSettings::*setting);
    void showFromStore();
    void rebuildCustomRows();
    void chooseApplication();
    void setMemoryOnly(bool memoryOnly);
    QWidget* buildDisclosureCard();

    SettingsServices m_services;
    QList<SettingsToggleRow*> m_rows;
    QList<std::pair<SettingsToggleRow*, bool StoreSettings::*>> m_bound;
    SettingsToggleRow* m_memoryOnly = nullptr;
    DisclosureGroup* m_presetList = nullptr;
    QWidget* m_presetRows = nullptr;
    ExcludedAppRows* m_customRows = nullptr;
    ThemedLabel* m_customHint = nullptr;
    PillButton* m_addApp = nullptr;
    QComboBox* m_retention = nullptr;
    DisclosureGroup* m_details = nullptr;
    ThemedLabel* m_folderBullet = nullptr;
    ThemedLabel* m_contextNote = nullptr;
    SettingsToggleRow* m_lockClear = nullptr;
    ThemedLabel* m_lockNote = nullptr;
    ThemedLabel* m_wipeNote = nullptr;
    PillButton* m_openFolder = nullptr;
    PillButton* m_showLog = nullptr;
};

} // namespace quorvane
