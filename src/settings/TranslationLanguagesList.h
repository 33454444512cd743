#pragma once

#include "settings/SettingsServices.h"
#include "settings/TranslationLanguages.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace quorvane {

class ThemedLabel;

// The AI tab's list of translation languages: one row per chosen language
// with the state of its language pair, an add row, removal, reordering by
// dragging a row onto another, and a tip under it all.
class TranslationLanguagesList : public QWidget {
    Q_OBJECT
public:
    explicit TranslationLanguagesList(const SettingsServices& services, QWidget* parent = nullptr);

    // Asks for every language's state, one after the other.
    void refreshAllTranslateStatuses();
    void refreshStatus(const QString& code);

    void addFavoriteLanguage(const QString& code);
    void removeFavoriteLanguage(const QString& code);
    bool handleLanguageDrop(const QStringList& dropped, const QString& target);

    QHash<QString, TranslationLanguages::Status> statuses() const { return m_statuses; }
    QString countText() const;
    QString tipText() const;
    void showAddPicker(bool show);
    QComboBox* addPicker() const { return m_picker; }

private:
    void rebuild();
    void saveList(const QStringList& list);
    QWidget* makeRow(const QString& code);
    QWidget* makeBadge(const QString& code, TranslationLanguages::Status status);
    QStringList list() const;
    void checkNextLanguage(quint64 sequence);

    SettingsServices m_services;
    QHash<QString, TranslationLanguages::Status> m_statuses;
    bool m_showAddPicker = false;
    QString m_pickerSelection;
    ThemedLabel* m_counter = nullptr;
    ThemedLabel* m_tip = nullptr;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_boxLayout = nullptr;
    QComboBox* m_picker = nullptr;
    quint64 m_refreshSerial = 0;
    // The languages still to ask about, one at a time; a new round replaces
    // the old one, whose late answers then start nothing.
    QStringList m_pendingChecks;
    quint64 m_checkSequence = 0;
};

} // namespace quorvane
