#pragma once

#include "boards/Board.h"
#include "boards/ui/BoardsTabModel.h"

#include <QStringList>
#include <functional>

namespace quorvane {

class BoardArchivePanels;
class BoardSession;
class BoardStore;
struct StoreSettings;

// What the picker does for its Boards tab: it opens boards (and found
// items) in the board session and its panel, starts new and sample
// boards, renames, duplicates, imports and exports boards, and hands a
// translation to whoever can translate. The opening actions close the
// picker; the others leave it open.
struct PickerBoardsWiring {
    // What the tab's actions work on; an action whose part is missing is
    // not offered.
    BoardStore* library = nullptr;
    BoardSession* session = nullptr;
    BoardArchivePanels* archives = nullptr;
    // Shows the board panel; nothing happens without one.
    std::function<void()> showPanel;
    // Runs an action that replaces the open board, after the user saved or
    // discarded that board's unsaved work; without one it runs at once.
    std::function<void(std::function<void()>)> replaceOpenBoard;
    // Translates a board into a language (code); absent without a translator.
    std::function<void(const Board&, const QString&)> translateBoard;
    // Whether the translator can work right now. Asked each time the tab is
    // built, because the user may turn translation on while the program runs.
    std::function<bool()> translatorReady;
    std::function<void(const QString&)> showToast;
    // How long after the panel was asked to show the found item is asked
    // to be brought into view.
    int focusItemDelayMs = 180;

    // Board translation is offered only with a translator that is ready and
    // with the AI features and translation both turned on.
    bool translationAvailable(const StoreSettings& settings) const;

    // The tab's callbacks; `dismiss` closes the picker, `manageLanguages`
    // opens the settings where translation languages are kept.
    BoardsTabModel::Callbacks callbacks(const StoreSettings& settings, std::function<void()> dismiss,
                                        std::function<void()> manageLanguages) const;

    // "Renamed to “Name”", "Duplicated as “Name copy”".
    static QString renamedNotice(const QString& name);
    static QString duplicatedNotice(const QString& name);
};

} // namespace quorvane
