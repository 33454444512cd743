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
    // Looked up when used: the shared objects are made on first use.
    const auto libraryOf = [l = library]() -> BoardStore& { return l ? *l : BoardStore::shared(); };
    const auto sessionOf = [s = session]() -> BoardSession& { return s ? *s : BoardSession::shared(); };
    const auto archivesOf = [a = archives]() -> BoardArchivePanels& { return a ? *a : BoardArchivePanels::shared(); };
    const auto toast = [t = showToast](const QString& text) {
        if (t)
            t(text);
    };
    // The session becomes active (its hotkeys paste) and the panel shows.
    const auto showBoard = [sessionOf, panel = showPanel] {
        sessionOf().start();
        if (panel)
            panel();
    };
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
    c.onOpenBoard = [sessionOf, showBoard, close, replacing](const Board& board) {
        replacing([sessionOf, showBoard, board] {
            sessionOf().loadFromBoard(board);
            showBoard();
        });
        close();
    };
    c.onOpenBoardItem = [sessionOf, showBoard, close, replacing, delay = focusItemDelayMs](const Board& board,
                                                                                          const BoardItem& item) {
        replacing([sessionOf, showBoard, board, itemId = item.id, delay] {
            BoardSession& open = sessionOf();
            open.loadFromBoard(board);
            showBoard();
            // After the panel had its moment to appear; the picker is gone by then.
            QPointer<BoardSession> target(&open);
            QTimer::singleShot(delay, &open, [target, itemId] {
                if (target)
                    target->requestFocusItem(itemId);
            });
        });
        close();
    };
    c.onRenameBoard = [libraryOf, sessionOf, toast](const Board& board, const QString& name) {
        BoardSession& open = sessionOf();
        const bool renamed = open.loadedBoardId() == board.id ? open.renameLoadedBoard(name)
                                                              : libraryOf().rename(board.id, name);
        // A name the library refused changed nothing, so nothing is told.
        if (renamed)
            toast(renamedNotice(name));
    };
    c.onCreateNew = [sessionOf, showBoard, close, replacing] {
        replacing([sessionOf, showBoard] {
            sessionOf().clear();
            showBoard();
        });
        close();
    };
    c.onTrySample = [sessionOf, showBoard, close, replacing] {
        replacing([sessionOf, showBoard] {
            sessionOf().loadSampleBoard();
            showBoard();
        });
        close();
    };
    c.onDuplicateBoard = [libraryOf, toast](const Board& board) {
        if (const std::optional<Board> copy = libraryOf().duplicate(board.id))
            toast(duplicatedNotice(copy->name));
    };
    c.onImportBoard = [archivesOf] { archivesOf().presentImportPanel(); };
    c.onExportBoard = [archivesOf](const Board& board) { archivesOf().presentExportPanel(board); };
    if (translationAvailable(settings)) {
        c.onTranslateBoard = translateBoard;
        c.translateFavorites = settings.translateFavoriteLanguages;
    }
    c.onManageLanguages = std::move(manageLanguages);
    c.showToast = showToast;
    return c;
}

} // namespace quorvane
