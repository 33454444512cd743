/*
 * Turns the parts the picker was given into the callbacks of its Boards tab. Each call builds a
 * fresh set: a null part leaves its callbacks unset, and the lambdas hold copies of the functions
 * but plain pointers to the parts, so the parts must outlive the set. The opening actions run
 * alike: the replacement goes through replaceOpenBoard, fills the session, starts it and shows the
 * panel, and the picker is dismissed.
 */
#include "picker/PickerBoardsWiring.h"

#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardArchivePanels.h"
#include "store/StoreSettings.h"

#include <QPointer>
#include <QTimer>

namespace quorvane {

bool PickerBoardsWiring::translationAvailable(const StoreSettings& settings) const
{
    // A missing translatorReady counts as ready; only one that is given and answers false
    // withholds translation.
    return bool(translateBoard) && (!translatorReady || translatorReady()) && settings.aiFeaturesEnabled
        && settings.translateEnabled;
}

QString PickerBoardsWiring::renamedNotice(const QString& name)
{
    return QStringLiteral("Renamed to \u201C") + name + QStringLiteral("\u201D");
}

QString PickerBoardsWiring::duplicatedNotice(const QString& name)
{
    return QStringLiteral("Duplicated as \u201C") + name + QStringLiteral("\u201D");
}

BoardsTabModel::Callbacks PickerBoardsWiring::callbacks(const StoreSettings& settings, std::function<void()> dismiss,
                                                        std::function<void()> manageLanguages) const
{
    const auto toast = [t = showToast](const QString& text) {
        if (t)
            t(text);
    };
    // Without replaceOpenBoard the action has run when this returns; with it the action may run
    // later, so whatever it captures must be its own copy.
    const auto replacing = [r = replaceOpenBoard](std::function<void()> action) {
        if (r)
            r(std::move(action));
        else
            action();
    };
    const auto close = [dismiss] {
        if (dismiss)
            dismiss();
    };

    BoardsTabModel::Callbacks c;
    if (BoardSession* open = session) {
        // The session becomes active (its hotkeys paste) and the panel shows.
        const auto showBoard = [open, panel = showPanel] {
            open->start();
            if (panel)
                panel();
        };
        c.onOpenBoard = [open, showBoard, close, replacing](const Board& board) {
            replacing([open, showBoard, board] {
                open->loadFromBoard(board);
                showBoard();
            });
            // Runs as soon as replacing returns, even if the action is still waiting.
            close();
        };
        c.onOpenBoardItem = [open, showBoard, close, replacing, delay = focusItemDelayMs](const Board& board,
                                                                                         const BoardItem& item) {
            // Only the id is kept of the item, whose reference may be gone when the action runs.
            replacing([open, showBoard, board, itemId = item.id, delay] {
                open->loadFromBoard(board);
                showBoard();
                // After the panel had its moment to appear; the picker is gone by then.
                QPointer<BoardSession> target(open);
                // The delay counts from the request to show the panel, 180 ms unless changed. With
                // the session as context, the call is dropped if the session is destroyed first.
                QTimer::singleShot(delay, open, [target, itemId] {
                    if (target)
                        target->requestFocusItem(itemId);
                });
            });
            close();
        };
        c.onCreateNew = [open, showBoard, close, replacing] {
            replacing([open, showBoard] {
                open->clear();
                showBoard();
            });
            close();
        };
        c.onTrySample = [open, showBoard, close, replacing] {
            replacing([open, showBoard] {
                open->loadSampleBoard();
                showBoard();
            });
            close();
        };
        if (BoardStore* boards = library)
            c.onRenameBoard = [open, boards, toast](const Board& board, const QString& name) {
                // The session renames the board it has loaded, the library any other: with A
                // loaded, renaming B goes to the library and leaves the session alone.
                const bool renamed = open->loadedBoardId() == board.id ? open->renameLoadedBoard(name)
                                                                       : boards->rename(board.id, name);
                // A name the library refused changed nothing, so nothing is told.
                if (renamed)
                    toast(renamedNotice(name));
            };
    }
    if (BoardStore* boards = library)
        c.onDuplicateBoard = [boards, toast](const Board& board) {
            boards->duplicate(board.id, [toast](const std::optional<Board>& copy) {
                // An empty result shows no notice; otherwise the notice carries the name the copy
                // actually got.
                if (copy)
                    toast(duplicatedNotice(copy->name));
            });
        };
    if (BoardArchivePanels* panels = archives) {
        c.onImportBoard = [panels] { panels->presentImportPanel(); };
        c.onExportBoard = [panels](const Board& board) { panels->presentExportPanel(board); };
    }
    if (translationAvailable(settings)) {
        c.onTranslateBoard = translateBoard;
        c.translateFavorites = settings.translateFavoriteLanguages;
    }
    c.onManageLanguages = std::move(manageLanguages);
    c.showToast = showToast;
    return c;
}

} // namespace quorvane
