#pragma once

#include "boards/Board.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace quorvane {

class BoardSession;
class BoardStore;

// Where the save flow writes boards. Every write answers whether it took
// place, so a refused save is never reported as done.
class BoardSaveLibrary {
public:
    virtual ~BoardSaveLibrary() = default;
    virtual bool contains(const QUuid& id) const = 0;
    virtual bool update(const QUuid& id, const QString& name, const QList<BoardItem>& items) = 0;
    // Adds a board at the top of the library, stamped now; refused when
    // its id is taken.
    virtual bool addNew(const QUuid& id, const QString& name, const QList<BoardItem>& items) = 0;
    virtual void pruneOrphanAssets(const QUuid& id) = 0;
};

// The board library as the save flow's target; without one every write
// is refused.
class BoardStoreSaveLibrary : public BoardSaveLibrary {
public:
    explicit BoardStoreSaveLibrary(BoardStore* store) : m_store(store) {}
    bool contains(const QUuid& id) const override;
    bool update(const QUuid& id, const QString& name, const QList<BoardItem>& items) override;
    bool addNew(const QUuid& id, const QString& name, const QList<BoardItem>& items) override;
    void pruneOrphanAssets(const QUuid& id) override;

private:
    BoardStore* m_store;
};

// The board panel's Save, Open and Close: whether work would be lost, the
// confirmation that asks first, the save dialog that names a new board,
// the write into the library, and what follows a save (closing the panel
// or showing the open dialog). Only one step is shown at a time; the views
// draw step() and call back in. A write the library refuses leaves the
// board unsaved, drops any pending close or open, and shows the failure
// with saving as a new board offered. Main thread only.
class BoardSaveFlow : public QObject {
    Q_OBJECT
public:
    enum class Step { idle, closeConfirm, openConfirm, saveDialog, openDialog, saveFailed };

    struct Hooks {
        std::function<void()> closePanel;
        std::function<void(const QString&)> showToast;
        // Lets the user choose a board archive and imports it; the callback
        // gets the imported board and is not called when the user cancels
        // or the import fails.
        std::function<void(std::function<void(const Board&)>)> importBoard;
    };

    BoardSaveFlow(BoardSession& session, BoardSaveLibrary& library, Hooks hooks, QObject* parent = nullptr);

    // Between hiding one step and showing the next.
    void setChainDelayMs(int ms) { m_chainDelayMs = ms; }

    Step step() const { return m_step; }
    bool closeAfterSave() const { return m_closeAfterSave; }
    bool openDialogAfterSave() const { return m_openAfterSave; }
    QString saveBoardName() const { return m_saveBoardName; }
    void setSaveBoardName(const QString& name) { m_saveBoardName = name; }
    bool canCommitSave() const { return !m_saveBoardName.trimmed().isEmpty(); }
    // The name a failed save tried.
    QString failedName() const { return m_failedName; }

    // A new board with items, or a loaded board with unsaved changes.
    bool hasUnsavedWork() const;
    bool isLoaded() const;

    // The texts of the shown confirmation.
    QString confirmTitle() const;
    QString confirmMessage() const;
    QString confirmSaveText() const;
    static QString failureTitle(const QString& name);

    // --- Entry points ---------------------------------------------------------
    void attemptClose();
    void attemptOpenDialog();
    void presentSaveDialog();
    void presentOpenDialog();
    // Runs `action` at once when nothing would be lost, else after the open
    // confirmation (whose Save or Discard then runs it instead of showing
    // the open dialog). For boards opened or made from other windows.
    void attemptReplaceBoard(std::function<void()> action);
    // Quitting the program: runs `quit` at once when nothing would be
    // lost, else asks the close's question; its Save (once the board is
    // saved) or Don't Save closes the panel and runs `quit`, and its
    // Cancel, like a save cancelled or failed, keeps the program running.
    void attemptQuit(std::function<void()> quit);

    // --- Answers of the shown step -------------------------------------------
    void commitSaveDialog();
    // Cancel, Escape, a backdrop click: also forgets a pending close or
    // open, so a later plain Save never closes the panel.
    void dismissSaveDialog();
    void dismissOpenDialog();
    // The open dialog's choice: the board replaces the open one, unsaved
    // changes and all (the confirmation before the dialog asked).
    void openBoard(const Board& board);
    // The open dialog's import: the dialog closes, then the archive chosen
    // is imported and opened.
    void importBoardFromOpenDialog();
    void confirmDiscard();
    void confirmSave();
    void dismissConfirm();
    // The failure's offer: the items stored as a new board under the name.
    void saveFailedAsNew();
    void dismissFailure();

Q_SIGNALS:
    void stepChanged();

private:
    enum class After { nothing, close, open };
    void setStep(Step step);
    bool updateLoaded(const QString& name);
    bool addAsNew(const QString& name);
    void fail(const QString& name);
    void finishAfterSave(After after);
    void later(std::function<void()> work);
    void closeNow();

    BoardSession& m_session;
    BoardSaveLibrary& m_library;
    Hooks m_hooks;
    Step m_step = Step::idle;
    bool m_closeAfterSave = false;
    bool m_openAfterSave = false;
    QString m_saveBoardName;
    QString m_failedName;
    std::function<void()> m_replaceAction; // an open asked from elsewhere, in place of the open dialog
    std::function<void()> m_quitAction;    // a quit waiting for the close's question
    int m_chainDelayMs = 130;
};

} // namespace quorvane
