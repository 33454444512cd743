#pragma once

#include "app/AppDelegate.h"
#include "picker/PickerWindow.h"
#include "settings/SettingsServices.h"

#include <QObject>
#include <memory>

namespace quorvane {

class BoardArchivePanels;
class BoardStore;
class BoardTranslator;
class ClipboardManager;
class ItemAiRequests;
class ItemTools;
class KeyboardOwner;
class OwnWindowTargets;
class PasteLineHost;
class LLMClassifier;
class PasteQueue;
class SettingsOpener;
class StatusMenu;
class TranslationAnchor;
class TranslationEngines;
class Translator;

// The composition root: the one place where the program is put together.
// Given the platform's ports, it makes every long-lived service once and
// hands each window and the delegate what they use. Two moments:
//  - at construction, what exists before the store: the delegate, the tray
//    menu's entries and the app-wide requests between windows;
//  - when the delegate's start-up makes the store (a start that relaunches
//    at once never gets there): the AI features, the board library and its
//    translator, the item tools, the board panel's services, the picker's
//    and the settings window's services.
// Windows are still made when first shown, from services complete by then,
// so that nothing a window offers depends on which window opened first.
class AppWiring : public QObject {
    Q_OBJECT
public:
    explicit AppWiring(const AppDelegate::Services& ports, QObject* parent = nullptr);
    ~AppWiring() override;

    AppDelegate& delegate() const { return *m_delegate; }

    // The services made with the store; null before.
    ItemTools* itemTools() const { return m_itemTools.get(); }
    KeyboardOwner& keyboard() const { return *m_keyboard; }
    // The paste line; none without a keyboard or a clipboard server to run on.
    PasteLineHost* pastes() const { return m_pastes.get(); }
    Translator* translator() const { return m_translator.get(); }
    BoardTranslator* boardTranslator() const { return m_boardTranslator.get(); }
    const SettingsServices& settingsServices() const { return m_settings; }

private:
    void buildAroundStore(ClipboardManager& store);
    void makePasteQueue(ClipboardManager& store);
    void startAiFeatures(ClipboardManager& store);
    void openBoardLibrary(ClipboardManager& store);
    void makeItemTools(ClipboardManager& store);
    void wirePanel(ClipboardManager& store);
    PickerWindow::Services pickerServices(ClipboardManager& store) const;
    SettingsServices makeSettingsServices(ClipboardManager& store) const;
    void wireNotifications();
    void wireStatusMenu();

    AppDelegate::Services m_ports;
    PasteQueue* m_pasteQueue = nullptr; // owned by the store it writes to
    SettingsServices m_settings;
    std::unique_ptr<KeyboardOwner> m_keyboard;
    std::unique_ptr<OwnWindowTargets> m_ownWindowTargets;
    std::unique_ptr<PasteLineHost> m_pastes;
    std::unique_ptr<StatusMenu> m_statusMenu;
    std::unique_ptr<SettingsOpener> m_settingsOpener;
    std::unique_ptr<LLMClassifier> m_model;
    std::unique_ptr<TranslationEngines> m_translationEngines;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<TranslationAnchor> m_translationAnchor;
    std::unique_ptr<ItemAiRequests> m_aiRequests;
    std::unique_ptr<BoardArchivePanels> m_archives;
    std::unique_ptr<BoardTranslator> m_boardTranslator;
    std::unique_ptr<ItemTools> m_itemTools;
    // Last, so that it goes first: its windows use everything above.
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace quorvane
