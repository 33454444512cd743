/*
 * Declares the tab as a view of the store's settings: the public side gives access to its widgets
 * and lets the model fields be applied, while the private side moves values between widgets and
 * store. The hint texts are static, so they can be compared without building a tab.
 */
#pragma once

#include "settings/SettingsServices.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace quorvane {

class PillButton;
class SettingsToggleRow;
class SymbolLabel;
class ThemedLabel;
class TranslationLanguagesList;

// The AI tab: the master switch, the local model's address with its status
// line, and the three features (labelling, translation with its language
// list, transforms), each switch dimmed and explained while it cannot
// work here.
class AiTab : public QWidget {
    Q_OBJECT
public:
    // The services are copied, but the objects they point to must outlive the tab. The store is
    // required; model, translator and translation engines may each be null.
    explicit AiTab(const SettingsServices& services, QWidget* parent = nullptr);
    ~AiTab() override;

    // Asks for both the model and the translator to exist, not for either to be usable; the tab
    // itself explains what is not working yet.
    static bool isOffered(const SettingsServices& services) { return services.model && services.translator; }

    // The widgets returned from here on belong to the tab through Qt's parent tree: callers must
    // not delete them or keep them longer than the tab.
    SettingsToggleRow* masterRow() const { return m_master; }
    SettingsToggleRow* labellingRow() const { return m_labelling; }
    SettingsToggleRow* translationRow() const { return m_translation; }
    SettingsToggleRow* transformRow() const { return m_transform; }
    ThemedLabel* statusLabel() const { return m_statusText; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* modelField() const { return m_model; }
    PillButton* checkButton() const { return m_check; }
    TranslationLanguagesList* languagesList() const { return m_languages; }
    ThemedLabel* labellingHint() const { return m_labellingHint; }
    ThemedLabel* translationHint() const { return m_translationHint; }
    ThemedLabel* transformHint() const { return m_transformHint; }

    // Writes the address and model fields and probes the server again.
    void applyModelFields();

    static QString aiOffHint() { return QStringLiteral("Turn on \"Enable AI features\" above to activate."); }
    static QString modelHint()
    {
        return QStringLiteral("Requires a local model \u2014 set its server's address above.");
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFromStore();
    // The struct keyword lets the type be named here without an earlier declaration.
    void writeSettings(const std::function<void(struct StoreSettings&)>& change);
    void setHint(ThemedLabel* label, SymbolLabel* icon, const QString& text, bool arrow);
    void refreshLanguages();

    SettingsServices m_services;
    SettingsToggleRow* m_master = nullptr;
    SettingsToggleRow* m_labelling = nullptr;
    SettingsToggleRow* m_translation = nullptr;
    SettingsToggleRow* m_transform = nullptr;
    QWidget* m_panel = nullptr;
    SymbolLabel* m_statusIcon = nullptr;
    ThemedLabel* m_statusText = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_model = nullptr;
    PillButton* m_check = nullptr;
    TranslationLanguagesList* m_languages = nullptr;
    // Each hint label sits with its icon in a small row widget, and that row, not the label, is
    // what gets shown or hidden.
    ThemedLabel* m_labellingHint = nullptr;
    SymbolLabel* m_labellingHintIcon = nullptr;
    ThemedLabel* m_translationHint = nullptr;
    SymbolLabel* m_translationHintIcon = nullptr;
    ThemedLabel* m_transformHint = nullptr;
    SymbolLabel* m_transformHintIcon = nullptr;
};

} // namespace quorvane
