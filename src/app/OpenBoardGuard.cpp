/*
 * Stands between the open board and actions that would lose its unsaved work: with nothing to lose
 * the action runs at once, otherwise it goes to the save flow of the panel's view, after showing
 * the panel if it has none yet.
 */
#include "app/OpenBoardGuard.h"

#include "boards/BoardSaveFlow.h"
#include "boards/BoardSession.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/ui/BoardOverlayWindow.h"

namespace quorvane {

bool openBoardHasUnsavedWork()
{
    const BoardSession& session = BoardSession::shared();
    // Without an id the items decide: three items give true, an empty board false.
    return session.loadedBoardId() ? session.hasUnsavedChanges() : !session.items().isEmpty();
}

void replaceOpenBoard(std::function<void()> action)
{
    if (!openBoardHasUnsavedWork()) {
        action();
        return;
    }
    BoardOverlayWindow& panel = BoardOverlayWindow::shared();
    if (!panel.view())
        panel.show();
    if (BoardOverlayView* view = panel.view())
        view->saveFlow().attemptReplaceBoard(std::move(action));
    else
        action();
}

void quitAfterOpenBoard(std::function<void()> quit)
{
    if (!openBoardHasUnsavedWork()) {
        quit();
        return;
    }
    BoardOverlayWindow& panel = BoardOverlayWindow::shared();
    if (!panel.view())
        panel.show();
    if (BoardOverlayView* view = panel.view())
        view->saveFlow().attemptQuit(std::move(quit));
    else
        quit();
}

} // namespace quorvane
