#pragma once

#include "settings/SettingsServices.h"

#include <QWidget>

namespace quorvane {

class PillButton;
class ThemedLabel;

// The card with the mark, the name, tagline and version, a one-line
// description, the ways back into the quick guide and the first-run setup,
// and the product's web page.
class AboutTab : public QWidget {
    Q_OBJECT
public:
    explicit AboutTab(const SettingsServices& services, QWidget* parent = nullptr);

    ThemedLabel* versionLabel() const { return m_version; }
    PillButton* quickGuideButton() const { return m_quickGuide; }
    PillButton* rerunSetupButton() const { return m_rerunSetup; }
    PillButton* webPageButton() const { return m_webPage; }

    // "Version 1.2.0", or "Version ?" without a version.
    static QString versionText(const QString& version);
    static QUrl webPage();

private:
    SettingsServices m_services;
    ThemedLabel* m_version;
    PillButton* m_quickGuide = nullptr;
    PillButton* m_rerunSetup = nullptr;
    PillButton* m_webPage = nullptr;
};

} // namespace quorvane
