/*
 * Runs saving, opening, closing and quitting as a state machine around m_step. An entry point
 * finishes a running bulk add, asks hasUnsavedWork, and then acts at once or shows a confirmation
 * whose answer moves the flow on. What is to follow a save waits in m_closeAfterSave,
 * m_openAfterSave, m_replaceAction and m_quitAction until the save is committed, dismissed or
 * refused. Writes go through updateLoaded or addAsNew to the library, and the session is marked
 * saved only after the library has accepted them.
 */
#include "boards/BoardSaveFlow.h"

#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace quorvane {

bool BoardStoreSaveLibrary::contains(const QUuid& id) const { return m_store && m_store->board(id).has_value(); }

bool BoardStoreSaveLibrary::update(const QUuid& id, const QString& name, const QList<BoardItem>& items)
{
    return m_store && m_store->update(id, name, items).has_value();
}

bool BoardStoreSaveLibrary::addNew(const QUuid& id, const QString& name, const QList<BoardItem>& items)
{
    // A taken id is refused here, before the store is touched, so a stored board is not added a
    // second time under its id.
    if (!m_store || name.trimmed().isEmpty() || contains(id))
        return false;
    Board board;
    board.id = id;
    board.name = name.trimmed();
    board.items = items;
    board.createdAt = board.updatedAt = m_store->clock().now();
    m_store->addNewBoard(board);
    // The store is asked again whether it holds the board; that answer, not the call above,
    // decides success.
    return contains(id);
}

void BoardStoreSaveLibrary::pruneOrphanAssets(const QUuid& id)
{
    if (m_store)
        m_store->pruneOrphanAssets(id);
}

BoardSaveFlow::BoardSaveFlow(BoardSession& session, BoardSaveLibrary& library, Hooks hooks, QObject* parent)
    : QObject(parent), m_session(session), m_library(library), m_hooks(std::move(hooks))
{
}

bool BoardSaveFlow::isLoaded() const { return m_session.loadedBoardId().has_value(); }

bool BoardSaveFlow::hasUnsavedWork() const
{
    // A board not in the library is judged by its items, not by the session's flag: loading from
    // the clipboard or the sample board leaves that flag false although nothing is stored yet.
    if (!isLoaded())
        return !m_session.items().isEmpty();
    return m_session.hasUnsavedChanges();
}

QString BoardSaveFlow::confirmTitle() const
{
    // Any step but closeConfirm gets the wording for opening, so the texts are meaningful only
    // while a confirmation is shown.
    const bool close = m_step == Step::closeConfirm;
    if (isLoaded())
        return close ? QStringLiteral("Save changes?") : QStringLiteral("Save changes first?");
    return close ? QStringLiteral("Save this board?") : QStringLiteral("Save this board first?");
}

QString BoardSaveFlow::confirmMessage() const
{
    const bool close = m_step == Step::closeConfirm;
    if (isLoaded()) {
        // The name is joined with + and not filled in by arg(), so a "%1" within it is shown as it
        // stands.
        const QString name = m_session.loadedBoardName().value_or(QStringLiteral("this board"));
        return QStringLiteral("You have unsaved changes to \u201C") + name
            + (close ? QStringLiteral("\u201D. Closing without saving will lose them.")
                     : QStringLiteral("\u201D. Switching boards without saving will lose them."));
    }
    const qsizetype count = m_session.items().size();
    // One item reads "1 unsaved item", three read "3 unsaved items".
    return QStringLiteral("You have %1 unsaved item%2").arg(count).arg(count == 1 ? "" : "s")
        + (close ? QStringLiteral(". Closing without saving will discard them.")
                 : QStringLiteral(". Switching boards without saving will discard them."));
}

QString BoardSaveFlow::confirmSaveText() const
{
    // The ellipsis tells that the save dialog will still ask for a name.
    return isLoaded() ? QStringLiteral("Save") : QStringLiteral("Save\u2026");
}

QString BoardSaveFlow::failureTitle(const QString& name)
{
    return QStringLiteral("Could not save \u201C") + name + QStringLiteral("\u201D");
}

void BoardSaveFlow::setStep(Step step)
{
    // Setting the step that is already shown emits nothing; a caller that needs it told again goes
    // through idle first.
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void BoardSaveFlow::later(std::function<void()> work)
{
    // Callers test m_step again inside `work`, since the user may have started something else
    // during the delay.
    QPointer<BoardSaveFlow> self(this);
    QTimer::singleShot(m_chainDelayMs, this, [self, work = std::move(work)] {
        if (self)
            work();
    });
}

void BoardSaveFlow::closeNow()
{
    m_replaceAction = nullptr;
    setStep(Step::idle);
    // Taken out of the member before the hook runs, so a hook that enters the flow again does not
    // find the quit a second time. The panel closes first, then the program is asked to quit.
    const std::function<void()> quit = std::exchange(m_quitAction, nullptr);
    if (m_hooks.closePanel)
        m_hooks.closePanel();
    if (quit)
        quit();
}

void BoardSaveFlow::attemptQuit(std::function<void()> quit)
{
    // As an open asked from elsewhere: the quit wins over whatever the
    // panel was asking, but unsaved work is never lost without asking.
    m_session.finishAdding();
    // Through idle, so that a close question already on screen is announced anew for the quit.
    setStep(Step::idle);
    m_closeAfterSave = m_openAfterSave = false;
    m_replaceAction = nullptr;
    m_quitAction = nullptr;
    if (!hasUnsavedWork()) {
        quit();
        return;
    }
    // Stored before the step is announced: a listener that answers at once reaches closeNow, which
    // has to find the quit there.
    m_quitAction = std::move(quit);
    setStep(Step::closeConfirm);
}

void BoardSaveFlow::attemptClose()
{
    if (m_step != Step::idle)
        return;
    m_session.finishAdding(); // what is still being added is work to keep too
    // A plain close must not run a quit left over from an earlier question.
    m_quitAction = nullptr;
    if (!hasUnsavedWork()) {
        closeNow();
        return;
    }
    setStep(Step::closeConfirm);
}

void BoardSaveFlow::attemptOpenDialog()
{
    if (m_step != Step::idle)
        return;
    m_session.finishAdding();
    // With an old action still set, presentOpenDialog would run it in place of showing the dialog.
    m_replaceAction = nullptr;
    m_quitAction = nullptr;
    if (hasUnsavedWork())
        setStep(Step::openConfirm);
    else
        presentOpenDialog();
}

void BoardSaveFlow::attemptReplaceBoard(std::function<void()> action)
{
    // The outside request wins over whatever the panel was asking, as the
    // user asked for it; but unsaved work is never replaced without asking,
    // even when another question was on screen.
    m_session.finishAdding();
    setStep(Step::idle);
    m_closeAfterSave = m_openAfterSave = false;
    m_replaceAction = nullptr;
    m_quitAction = nullptr;
    if (!hasUnsavedWork()) {
        action();
        return;
    }
    // Waits for presentOpenDialog, which both the Discard and the Save of the confirmation reach
    // in the end.
    m_replaceAction = std::move(action);
    setStep(Step::openConfirm);
}

void BoardSaveFlow::presentOpenDialog()
{
    if (m_replaceAction) {
        // Moved to a local and the member cleared, as a moved-from std::function has no defined
        // content. The step is idle before the action runs, so the action may start the flow
        // again.
        auto action = std::move(m_replaceAction);
        m_replaceAction = nullptr;
        setStep(Step::idle);
        action();
        return;
    }
    setStep(Step::openDialog);
}

void BoardSaveFlow::dismissOpenDialog()
{
    if (m_step == Step::openDialog)
        setStep(Step::idle);
}

void BoardSaveFlow::openBoard(const Board& board)
{
    if (m_step != Step::openDialog)
        return;
    m_session.loadFromBoard(board);
    setStep(Step::idle);
}

void BoardSaveFlow::importBoardFromOpenDialog()
{
    if (m_step != Step::openDialog)
        return;
    setStep(Step::idle);
    if (!m_hooks.importBoard)
        return;
    // The file dialog comes after the card has gone; the session outlives
    // the panel, so an import finished after the panel closed still opens.
    QPointer<BoardSession> session(&m_session);
    // The flow has to live until the chooser opens, hence the timer's context. The import's
    // callback holds the session's pointer alone and does not need the flow.
    QTimer::singleShot(0, this, [this, session] {
        m_hooks.importBoard([session](const Board& board) {
            if (session)
                session->loadFromBoard(board);
        });
    });
}

// Every write passes here or through addAsNew(): a list still being added
// goes in whole first, else the board would be stored without its rest.
bool BoardSaveFlow::updateLoaded(const QString& name)
{
    m_session.finishAdding();
    // Needs a loaded board, as the id is read without a test; callers ask isLoaded first. Clearing
    // the unsaved flag is left to them too.
    const QUuid id = *m_session.loadedBoardId();
    if (!m_library.update(id, name, m_session.items()))
        return false;
    // Only after the update: until then the stored record may still name files that the new items
    // no longer use.
    m_library.pruneOrphanAssets(id);
    return true;
}

bool BoardSaveFlow::addAsNew(const QString& name)
{
    m_session.finishAdding();
    // Stored under the working id, because the session's files lie in that id's folder.
    const QUuid id = m_session.workingBoardId();
    if (!m_library.addNew(id, name, m_session.items()))
        return false;
    m_session.attachToSavedBoard(id, name);
    return true;
}

void BoardSaveFlow::fail(const QString& name)
{
    // The board stays unsaved and nothing that would follow a save runs.
    m_closeAfterSave = m_openAfterSave = false;
    m_replaceAction = nullptr;
    m_quitAction = nullptr;
    // Set before the step, since a view that hears of saveFailed reads failedName() at once.
    m_failedName = name;
    setStep(Step::saveFailed);
}

void BoardSaveFlow::presentSaveDialog()
{
    if (m_step != Step::idle)
        return;
    m_session.finishAdding(); // a long list's first strings may not be in yet
    if (m_session.items().isEmpty())
        return;
    const QString loadedName = m_session.loadedBoardName().value_or(QString());
    // A loaded board with a name is written straight away; the dialog serves boards that still
    // need one.
    if (isLoaded() && !loadedName.trimmed().isEmpty()) {
        if (!updateLoaded(loadedName)) {
            fail(loadedName.trimmed());
            return;
        }
        m_session.setHasUnsavedChanges(false);
        if (m_hooks.showToast)
            m_hooks.showToast(QStringLiteral("Updated \u201C") + loadedName + QStringLiteral("\u201D"));
        return;
    }
    // A board outside the library can have a name already, such as the sample board or one
    // detached from its record; the dialog starts with it.
    m_saveBoardName = loadedName;
    setStep(Step::saveDialog);
}

void BoardSaveFlow::dismissSaveDialog()
{
    if (m_step != Step::saveDialog)
        return;
    m_saveBoardName.clear();
    m_closeAfterSave = m_openAfterSave = false;
    m_replaceAction = nullptr;
    m_quitAction = nullptr;
    setStep(Step::idle);
}

void BoardSaveFlow::commitSaveDialog()
{
    if (m_step != Step::saveDialog)
        return;
    const QString name = m_saveBoardName.trimmed();
    if (name.isEmpty())
        return;
    // Read before the write: addAsNew attaches the board, after which isLoaded() would be true for
    // a new one as well.
    const bool wasLoaded = isLoaded();
    const bool saved = wasLoaded ? updateLoaded(name) : addAsNew(name);
    if (!saved) {
        m_saveBoardName.clear();
        fail(name);
        return;
    }
    // updateLoaded does not tell the session the name, which may have changed in the dialog;
    // addAsNew has done so itself.
    if (wasLoaded)
        m_session.attachToSavedBoard(*m_session.loadedBoardId(), name);
    m_session.setHasUnsavedChanges(false);
    if (m_hooks.showToast)
        m_hooks.showToast((wasLoaded ? QStringLiteral("Updated \u201C") : QStringLiteral("Saved as \u201C")) + name
                          + QStringLiteral("\u201D"));
    m_saveBoardName.clear();
    // Read before the flags are cleared; a close goes before an open. The stored actions stay, as
    // closeNow or presentOpenDialog is about to run them.
    const After after = m_closeAfterSave ? After::close : m_openAfterSave ? After::open : After::nothing;
    m_closeAfterSave = m_openAfterSave = false;
    setStep(Step::idle);
    finishAfterSave(after);
}

void BoardSaveFlow::finishAfterSave(After after)
{
    if (after == After::close)
        closeNow();
    else if (after == After::open)
        later([this] {
            if (m_step == Step::idle)
                presentOpenDialog();
        });
}

void BoardSaveFlow::dismissConfirm()
{
    if (m_step != Step::closeConfirm && m_step != Step::openConfirm)
        return;
    m_replaceAction = nullptr;
    m_quitAction = nullptr;
    setStep(Step::idle);
}

void BoardSaveFlow::confirmDiscard()
{
    const Step step = m_step;
    if (step == Step::closeConfirm) {
        // The user chose to lose the changes: they must not come back with
        // the next panel and be asked about again. A saved board stays open
        // as the library holds it, with the files it still names; files
        // only the discarded work used go.
        m_session.discardChanges();
        closeNow();
    } else if (step == Step::openConfirm) {
        // The session is not touched yet: the work goes when another board replaces it, so
        // cancelling the open dialog keeps it.
        setStep(Step::idle);
        later([this] {
            if (m_step == Step::idle)
                presentOpenDialog();
        });
    }
}

void BoardSaveFlow::confirmSave()
{
    const Step step = m_step;
    if (step != Step::closeConfirm && step != Step::openConfirm)
        return;
    const After after = step == Step::closeConfirm ? After::close : After::open;
    if (isLoaded()) {
        const QString name = m_session.loadedBoardName().value_or(QStringLiteral("Untitled"));
        if (!updateLoaded(name)) {
            fail(name);
            return;
        }
        m_session.setHasUnsavedChanges(false);
        if (m_hooks.showToast)
            m_hooks.showToast(QStringLiteral("Updated \u201C") + name + QStringLiteral("\u201D"));
        // Idle first, since the delayed open runs only if it finds the flow idle.
        setStep(Step::idle);
        finishAfterSave(after);
        return;
    }
    // The flags carry the wish through the save dialog: commitSaveDialog acts on them,
    // dismissSaveDialog and fail drop them.
    m_closeAfterSave = after == After::close;
    m_openAfterSave = after == After::open;
    setStep(Step::idle);
    later([this] {
        if (m_step == Step::idle)
            presentSaveDialog();
    });
}

void BoardSaveFlow::saveFailedAsNew()
{
    if (m_step != Step::saveFailed)
        return;
    const QString name = m_failedName;
    if (!addAsNew(name)) {
        setStep(Step::idle);
        setStep(Step::saveFailed); // told again: still not saved
        return;
    }
    // No close or open follows here, as fail dropped whatever was pending.
    m_session.setHasUnsavedChanges(false);
    setStep(Step::idle);
    if (m_hooks.showToast)
        m_hooks.showToast(QStringLiteral("Saved as \u201C") + name + QStringLiteral("\u201D"));
}

void BoardSaveFlow::dismissFailure()
{
    if (m_step == Step::saveFailed)
        setStep(Step::idle);
}

} // namespace quorvane
