#pragma once

#include "settings/SettingsServices.h"

#include <QWidget>

namespace quorvane {

class PillButton;

// Boards without any of the user's own: the sample board in the board
// panel, the sample text file that shows the "## " import format, and the
// board panel's first-open hint, which can be brought back.
class BoardsSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit BoardsSettingsTab(const SettingsServices& services, QWidget* parent = nullptr);

    // The tab shows once the board library is there to speak of.
    static bool isOffered(const SettingsServices& services) { return bool(services.sampleFileContent); }

    PillButton* trySampleButton() const { return m_trySample; }
    PillButton* saveSampleButton() const { return m_saveSample; }
    PillButton* showHintButton() const { return m_showHint; }

    // Writes the sample text to `path`; the user hears how it went.
    bool saveSampleFile(const QString& path);

    static QString hintKey() { return QStringLiteral("boardHasSeenHotkeyHint"); }
    static QString sampleFileName() { return QStringLiteral("quorvane-sample.txt"); }

private:
    void chooseAndSaveSample();
    void showHintAgain();

    SettingsServices m_services;
    PillButton* m_trySample = nullptr;
    PillButton* m_saveSample = nullptr;
    PillButton* m_showHint = nullptr;
};

} // namespace quorvane
