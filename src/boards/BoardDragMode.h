#pragma once

#include "boards/BoardMoveRules.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace quorvane {

class BoardPanelState;
class BoardStore;

// The board panel's drag mode: while items of the open board are dragged,
// a rail of the other saved boards is offered as drop targets, and a drop
// on one moves or copies the items there.
//
// A row drag starting arms the mode (with two saved boards or more); the
// rail shows a moment later and stays until the drag returns, with a long
// safety time-out in case that is never announced. Qt's drag loop keeps key
// events to itself, so the copy keys (Ctrl or Alt) are polled from the
// keyboard while the drag runs, for the rail's move or copy look; the drop
// reads them again. The items move only once the drag has returned (a drop
// that changed the board at once would delete the dragged row inside its
// own drag): at once as a copy when a copy key was held, else after the
// user's answer to the move-or-copy question.
//
// Main thread only; no widgets, so the rules run headless.
class BoardDragMode : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int railDelayMs = 600;           // a quick drag never shows the rail
        int safetyTimeoutMs = 5 * 60'000; // only when the drag's end is never announced
        int modifierPollMs = 50;
    };
    struct Services {
        BoardPanelState* state = nullptr; // required: the open board and the selection
        BoardStore* library = nullptr;
        // The keyboard's modifiers now; the real keyboard by default.
        std::function<Qt::KeyboardModifiers()> keyboardModifiers;
        std::function<void(const QString&)> showToast;
        // A move that placed nothing, told with the warning sign.
        std::function<void(const QString&)> showProblem;
    };

    explicit BoardDragMode(const Services& services, QObject* parent = nullptr);
    // The panel is going: a drag it armed is forgotten.
    ~BoardDragMode() override;

    void setTimings(const Timings& timings) { m_timings = timings; }

    bool isDraggingItems() const { return m_dragging; }
    bool isArmed() const { return m_railDelay.isActive() || m_dragging; }
    bool isCopyHeld() const { return m_copyHeld; }
    const std::optional<PendingDropChoice>& pendingDropChoice() const { return m_choice; }
    // The boards the rail offers now.
    QList<Board> railTargets() const;
    // What the question shows; meaningful while a choice is pending.
    BoardOverlayMoveChoiceContext choiceContext() const;

    // A row drag of items starts (before the row records what it carries).
    void beginItemDrag();
    // The rail goes; nothing else changes. Safe in any state.
    void endItemDrag();
    // A drop of the item drag on the card of `board`, with the modifiers the
    // drop event saw. False, and nothing changes, when no item drag of this
    // panel is pending.
    bool dropOnBoard(const Board& board, Qt::KeyboardModifiers dropModifiers);
    // The row's drag has returned: the rail goes, and a drop taken meanwhile
    // is carried out on the next turn of the event loop.
    void dragFinished();

    // Moves or copies the items into the board, clears the selection when
    // something was placed, and tells the user either way.
    void executeBoardMove(const BoardMultiItemDrag& drag, const Board& target, bool asCopy);
    // The answers to the question.
    void chooseMove();
    void chooseCopy();
    void cancelChoice();

Q_SIGNALS:
    void draggingChanged(bool dragging);
    void copyHeldChanged(bool held);
    void railTargetsChanged();
    void pendingChoiceChanged();

private:
    struct Drop {
        BoardMultiItemDrag drag;
        Board target;
        bool asCopy = false;
    };

    Qt::KeyboardModifiers keyboardModifiers() const;
    void setDragging(bool dragging);
    void setCopyHeld(bool held);
    void setChoice(const std::optional<PendingDropChoice>& choice);
    void carryOut(const Drop& drop);
    void answer(bool asCopy);

    Services m_services;
    Timings m_timings;
    QPointer<BoardStore> m_library;
    QTimer m_railDelay;
    QTimer m_safety;
    QTimer m_modifierPoll;
    bool m_dragging = false;
    bool m_copyHeld = false;
    std::optional<Drop> m_drop;
    std::optional<PendingDropChoice> m_choice;
};

} // namespace quorvane
