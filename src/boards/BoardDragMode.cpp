/*
 * Carries one drag of board items from its start to the move or copy that follows. Starting a drag
 * arms the timers; a drop on a rail card only stores what was dropped, and the work begins on a
 * later turn of the event loop, once the drag has returned. A drop marked as a copy is then
 * executed directly, while any other becomes a pending choice that waits for an answer. What the
 * row carries lies in BoardRowDrag::pending(), outside this object, and is consumed by the drop.
 * State changes go through setters that signal only real changes, so ending a drag twice is
 * harmless.
 */
#include "boards/BoardDragMode.h"

#include "boards/BoardPanelState.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"

#include <QGuiApplication>
#include <QPointer>

namespace quorvane {

BoardDragMode::BoardDragMode(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_library(services.library)
{
    // The delay and the safety time-out fire once per drag; the modifier poll repeats until
    // endItemDrag() stops it.
    m_railDelay.setSingleShot(true);
    m_safety.setSingleShot(true);
    connect(&m_railDelay, &QTimer::timeout, this, [this] { setDragging(true); });
    connect(&m_safety, &QTimer::timeout, this, &BoardDragMode::endItemDrag);
    connect(&m_modifierPoll, &QTimer::timeout, this,
            [this] { setCopyHeld(BoardMoveRules::isCopyModifier(keyboardModifiers())); });
    // The rail's list is worked out afresh on each request from the library's boards and the
    // loaded board, so a change in either is announced.
    if (m_library)
        connect(m_library, &BoardStore::boardsChanged, this, &BoardDragMode::railTargetsChanged);
    BoardSession& session = m_services.state->session();
    connect(&session, &BoardSession::loadedBoardChanged, this, &BoardDragMode::railTargetsChanged);
    // A question about items of a board that is no longer open has no answer.
    connect(&session, &BoardSession::workingBoardIdChanged, this, &BoardDragMode::cancelChoice);
}

// The pending drag is not a member and would outlive this object if it were not cleared here.
BoardDragMode::~BoardDragMode() { BoardRowDrag::pending().reset(); }

Qt::KeyboardModifiers BoardDragMode::keyboardModifiers() const
{
    if (m_services.keyboardModifiers)
        return m_services.keyboardModifiers();
    // Asks the system for the keys' present state; the state Qt keeps from its events would be
    // stale during a drag.
    return QGuiApplication::queryKeyboardModifiers();
}

QList<Board> BoardDragMode::railTargets() const
{
    if (!m_library)
        return {};
    return BoardMoveRules::railTargets(m_library->boards(), m_services.state->session().loadedBoardId());
}

BoardOverlayMoveChoiceContext BoardDragMode::choiceContext() const
{
    if (!m_choice)
        return {};
    return BoardMoveRules::choiceContext(*m_choice, m_services.state->session().items());
}

void BoardDragMode::beginItemDrag()
{
    // Leftovers of an earlier drag are cleared before the early return, so they go even when no
    // rail is offered. The row must record its items after this call, or they would be wiped here.
    m_railDelay.stop();
    m_safety.stop();
    m_drop.reset();
    BoardRowDrag::pending().reset();
    if (!m_library || !BoardMoveRules::offersRail(int(m_library->boards().size())) || m_dragging)
        return;
    // Read once at the start so that the copy look is right before the first poll; with the
    // default timings that poll comes after 50 ms, the rail after 600.
    setCopyHeld(BoardMoveRules::isCopyModifier(keyboardModifiers()));
    m_modifierPoll.start(m_timings.modifierPollMs);
    m_railDelay.start(m_timings.railDelayMs);
    m_safety.start(m_timings.safetyTimeoutMs);
}

// Leaves a stored drop and a pending choice alone: dropOnBoard() calls this just after storing the
// drop, and dragFinished() calls it again before reading it.
void BoardDragMode::endItemDrag()
{
    m_railDelay.stop();
    m_safety.stop();
    m_modifierPoll.stop();
    setCopyHeld(false);
    setDragging(false);
}

bool BoardDragMode::dropOnBoard(const Board& board, Qt::KeyboardModifiers dropModifiers)
{
    std::optional<BoardMultiItemDrag>& pending = BoardRowDrag::pending();
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_RAIL_DROP_FIRED"),
                                   {{QStringLiteral("board"), uuidText(board.id)},
                                    {QStringLiteral("hasPending"), pending ? QStringLiteral("yes") : QStringLiteral("no")}});
    if (!pending)
        return false;
    // Either source may miss the key: the drop event carries what the drag
    // loop last saw, the keyboard what is held now.
    const bool asCopy =
        BoardMoveRules::isCopyModifier(dropModifiers) || BoardMoveRules::isCopyModifier(keyboardModifiers());
    // The items are copied out first, since `pending` refers to the shared slot that the next line
    // empties. A second drop of the same drag then finds nothing and returns false.
    m_drop = Drop{*pending, board, asCopy};
    pending.reset();
    endItemDrag();
    return true;
}

void BoardDragMode::dragFinished()
{
    endItemDrag();
    if (!m_drop)
        return;
    // Taken out of the member before scheduling, so a repeated call carries out nothing twice.
    // With `this` as the timer's context, the work is dropped if the panel goes first.
    const Drop drop = *m_drop;
    m_drop.reset();
    QTimer::singleShot(0, this, [this, drop] { carryOut(drop); });
}

void BoardDragMode::carryOut(const Drop& drop)
{
    if (drop.asCopy)
        executeBoardMove(drop.drag, drop.target, true);
    else
        setChoice(PendingDropChoice{drop.drag, drop.target});
}

void BoardDragMode::executeBoardMove(const BoardMultiItemDrag& drag, const Board& target, bool asCopy)
{
    BoardSession& session = m_services.state->session();
    const QSet<QUuid> ids(drag.itemIDs.cbegin(), drag.itemIDs.cend());
    // The result may arrive after this object or the caller's board is gone, hence the guarded
    // pointer and the name held by value. The selection is cleared only when at least one item was
    // placed; with 0 it stays and the problem notice is shown.
    const auto told = [self = QPointer<BoardDragMode>(this), asCopy, name = target.name](int placed) {
        if (!self)
            return;
        if (placed >= 1)
            self->m_services.state->deselectAll();
        if (placed >= 1) {
            if (self->m_services.showToast)
                self->m_services.showToast(BoardMoveRules::doneNotice(asCopy, placed, name));
        } else if (self->m_services.showProblem) {
            self->m_services.showProblem(BoardMoveRules::nothingPlacedNotice(asCopy, name));
        }
    };
    // Large files are copied off the GUI thread: told once placed.
    if (m_library)
        m_library->moveItems(ids, session.items(), drag.sourceBoardId, target.id, asCopy, told);
    else
        told(0);
}

void BoardDragMode::answer(bool asCopy)
{
    if (!m_choice)
        return;
    // A copy, because m_choice can be cleared through cancelChoice() while the move is running;
    // the arguments must outlast that.
    const PendingDropChoice choice = *m_choice;
    executeBoardMove(choice.drag, choice.targetBoard, asCopy);
    setChoice(std::nullopt);
}

void BoardDragMode::chooseMove() { answer(false); }

void BoardDragMode::chooseCopy() { answer(true); }

void BoardDragMode::cancelChoice() { setChoice(std::nullopt); }

void BoardDragMode::setDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    Q_EMIT draggingChanged(dragging);
}

void BoardDragMode::setCopyHeld(bool held)
{
    if (m_copyHeld == held)
        return;
    m_copyHeld = held;
    Q_EMIT copyHeldChanged(held);
}

void BoardDragMode::setChoice(const std::optional<PendingDropChoice>& choice)
{
    if (m_choice == choice)
        return;
    m_choice = choice;
    // The present flags are fetched and only moveOrCopy is altered, which keeps other dialogs as
    // they are. They are stored before the signal, so listeners see both in step.
    BoardPanelState::DialogFlags flags = m_services.state->dialogs();
    flags.moveOrCopy = m_choice.has_value();
    m_services.state->setDialogs(flags);
    Q_EMIT pendingChoiceChanged();
}

} // namespace quorvane
