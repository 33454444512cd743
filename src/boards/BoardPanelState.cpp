/*
 * Holds what the board panel shows beyond the board itself: the dialog on top, the title being
 * edited, the search text, the selection and the question before a bulk delete. The board's items,
 * name and unsaved state are read from the session on each call and not kept here, so a change
 * there only has to be passed on as boardChanged. Changes of the selection go through
 * setSelection(), which keeps it and the delete question in step.
 */
#include "boards/BoardPanelState.h"

#include "boards/BoardMoveRules.h"
#include "boards/BoardSaveFlow.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"

namespace quorvane {

BoardPanelState::BoardPanelState(BoardSession& session, BoardStore* library, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_library(library)
{
    // Items that leave the board by any path (a row's own remove, another
    // board opened, a move) leave the selection too, so the bar never
    // counts items that are gone.
    connect(&m_session, &BoardSession::itemsChanged, this, [this] {
        // Pruned first, so that whoever answers boardChanged already sees a selection without the
        // items that left.
        pruneSelection();
        Q_EMIT boardChanged();
    });
    connect(&m_session, &BoardSession::loadedBoardChanged, this, &BoardPanelState::boardChanged);
    connect(&m_session, &BoardSession::hasUnsavedChangesChanged, this, &BoardPanelState::boardChanged);
    connect(&m_session, &BoardSession::activeChanged, this, &BoardPanelState::boardChanged);
    // The library may be null; then canOpen() is false and loadedAccentColor() has nothing to
    // give.
    if (m_library)
        connect(m_library, &BoardStore::boardsChanged, this, &BoardPanelState::boardChanged);
}

void BoardPanelState::setDialogs(const DialogFlags& flags)
{
    // The flags are compared one by one: a new one must be added here, or a change to it alone
    // would return below without a signal. It needs a place in dialogFor() too.
    const bool same = flags.save == m_dialogs.save && flags.editingItemId == m_dialogs.editingItemId
                      && flags.open == m_dialogs.open && flags.closeConfirm == m_dialogs.closeConfirm
                      && flags.openConfirm == m_dialogs.openConfirm && flags.addText == m_dialogs.addText
                      && flags.editingLabelItemId == m_dialogs.editingLabelItemId
                      && flags.moveOrCopy == m_dialogs.moveOrCopy;
    if (same)
        return;
    m_dialogs = flags;
    Q_EMIT dialogChanged();
}

// Several flags may be up at once, and the order of the tests decides which dialog wins: with save
// and closeConfirm both set, save shows, and closeConfirm follows once save is lowered.
BoardPanelState::Dialog BoardPanelState::dialogFor(const DialogFlags& f)
{
    if (f.save)
        return Dialog::save;
    if (f.editingItemId)
        return Dialog::edit;
    if (f.open)
        return Dialog::open;
    if (f.closeConfirm)
        return Dialog::closeConfirm;
    if (f.openConfirm)
        return Dialog::openConfirm;
    if (f.addText)
        return Dialog::addText;
    if (f.editingLabelItemId)
        return Dialog::labelEditor;
    if (f.moveOrCopy)
        return Dialog::moveOrCopy;
    return Dialog::none;
}

BoardPanelState::Dialog BoardPanelState::currentDialog() const { return dialogFor(m_dialogs); }

bool BoardPanelState::hasUnsavedItems() const
{
    // Without a loaded board there is no saved state to differ from, so having items is enough to
    // count as unsaved.
    if (!m_session.loadedBoardId())
        return !m_session.items().isEmpty();
    return m_session.hasUnsavedChanges();
}

std::optional<BoardAccentColor> BoardPanelState::loadedAccentColor() const
{
    const auto id = m_session.loadedBoardId();
    if (!id || !m_library)
        return std::nullopt;
    for (const Board& board : m_library->boards()) {
        if (board.id == *id)
            return board.accentColor;
    }
    return std::nullopt;
}

bool BoardPanelState::titleIsButton() const { return m_session.loadedBoardId() || hasUnsavedItems(); }

QString BoardPanelState::titleText() const
{
    if (!titleIsButton())
        return QStringLiteral("New board");
    if (m_session.loadedBoardId())
        return m_session.loadedBoardName().value_or(QString());
    return m_session.loadedBoardName().value_or(QStringLiteral("Untitled"));
}

// With 3 items on a board named Work this reads: Board “Work” open, 3 items. Alt+Tab reaches it.
// With no board loaded and nothing added it begins: New board open, no items.
QString BoardPanelState::openedNotice() const
{
    const QString which = titleIsButton() ? QStringLiteral("Board \u201C") + titleText() + QStringLiteral("\u201D")
                                          : QStringLiteral("New board");
    const int count = int(m_session.items().size());
    const QString items = count == 0 ? QStringLiteral("no items") : BoardMoveRules::itemCount(count);
    return which + QStringLiteral(" open, ") + items + QStringLiteral(". Alt+Tab reaches it.");
}

QString BoardPanelState::titleMark() const
{
    if (!titleIsButton())
        return {};
    if (!m_session.loadedBoardId())
        return QStringLiteral("\u2022 unsaved");
    return m_session.hasUnsavedChanges() ? QStringLiteral("\u2022 edited") : QString();
}

QString BoardPanelState::titleToolTip() const
{
    if (!titleIsButton())
        return QStringLiteral("New board");
    return m_session.loadedBoardId() ? QStringLiteral("Click to rename") : QStringLiteral("Click to name this board");
}

bool BoardPanelState::canSave() const { return !m_session.items().isEmpty(); }

bool BoardPanelState::canOpen() const { return m_library && !m_library->boards().isEmpty(); }

QString BoardPanelState::saveToolTip() const
{
    if (!canSave())
        return QStringLiteral("Add items before saving");
    return m_session.loadedBoardId() ? QStringLiteral("Update this board") : QStringLiteral("Save as new board");
}

void BoardPanelState::setItemSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchChanged();
}

QList<int> BoardPanelState::filteredItems() const
{
    return BoardItemFilter::filter(m_session.items(), m_searchText);
}

bool BoardPanelState::shouldShowItemSearch() const
{
    return BoardItemFilter::shouldShowSearch(int(m_session.items().size()), m_searchText);
}

void BoardPanelState::setSelection(QSet<QUuid> selection)
{
    if (selection == m_selection)
        return;
    // Replaced before either signal goes out, so listeners to both read the new selection.
    m_selection = std::move(selection);
    // Any change of the selection withdraws a pending delete question.
    if (m_confirmingBulkDelete) {
        m_confirmingBulkDelete = false;
        Q_EMIT bulkDeleteConfirmingChanged();
    }
    Q_EMIT selectionChanged();
}

void BoardPanelState::toggleSelection(const QUuid& id)
{
    QSet<QUuid> next = m_selection;
    if (!next.remove(id))
        next.insert(id);
    setSelection(std::move(next));
}

void BoardPanelState::deselectAll() { setSelection({}); }

// Goes by the session's last change alone, so it has to run at every itemsChanged: an id missed
// once could stay selected until something else cleared it.
void BoardPanelState::pruneSelection()
{
    if (m_selection.isEmpty())
        return;
    // A move takes nothing away, and a splice or a removal only what it
    // took away: the
    // rest of a long board is not looked at.
    const BoardSession::Change& change = m_session.lastChange();
    if (change.kind == BoardSession::Change::Kind::move)
        return;
    if (change.kind == BoardSession::Change::Kind::removal) {
        QSet<QUuid> selection = m_selection;
        for (const QUuid& id : change.removedIds)
            selection.remove(id);
        setSelection(std::move(selection));
        return;
    }
    if (change.kind == BoardSession::Change::Kind::splice) {
        QSet<QUuid> selection = m_selection;
        const QList<BoardItem>& items = m_session.items();
        // One splice can both remove an id and put it back, as when an item is replaced by a newer
        // state of itself; such an id stays selected. With at 4 and inserted 2, only the positions
        // 4 and 5 are searched.
        for (const QUuid& id : change.removedIds) {
            bool stays = false;
            for (int i = change.at; i < change.at + change.inserted && !stays; ++i)
                stays = items.at(i).id == id;
            if (!stays)
                selection.remove(id);
        }
        setSelection(std::move(selection));
        return;
    }
    // For the remaining kinds the selection is cut to the ids still on the board; setSelection()
    // stays silent if none was lost.
    QSet<QUuid> present;
    for (const BoardItem& item : m_session.items())
        present.insert(item.id);
    setSelection(m_selection & present);
}

void BoardPanelState::requestBulkDelete()
{
    if (m_selection.isEmpty() || m_confirmingBulkDelete)
        return;
    m_confirmingBulkDelete = true;
    Q_EMIT bulkDeleteConfirmingChanged();
}

void BoardPanelState::cancelBulkDelete()
{
    if (!m_confirmingBulkDelete)
        return;
    m_confirmingBulkDelete = false;
    Q_EMIT bulkDeleteConfirmingChanged();
}

int BoardPanelState::confirmBulkDelete()
{
    // A copy, because an itemsChanged sent while remove() runs prunes m_selection, the very set it
    // would be reading.
    const QSet<QUuid> chosen = m_selection;
    const int removed = m_session.remove(chosen, true);
    // If that pruning emptied the selection, it withdrew the question as well and nothing is left
    // to do; ids that were not removed are cleared now.
    setSelection({});
    cancelBulkDelete();
    return removed;
}

namespace {
QString items(int count) { return QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s")); }
} // namespace

QString BoardPanelState::selectedText(int count) { return QString::number(count) + QStringLiteral(" selected"); }
// For 3 this gives "Delete 3 items", for 1 "Delete 1 item"; deleteQuestion() adds the question
// mark.
QString BoardPanelState::deleteButtonText(int count)
{
    return QStringLiteral("Delete ") + QString::number(count) + items(count);
}
QString BoardPanelState::deleteQuestion(int count) { return deleteButtonText(count) + QLatin1Char('?'); }
QString BoardPanelState::confirmButtonText(int count) { return QStringLiteral("Delete ") + QString::number(count); }

void BoardPanelState::beginTitleRename()
{
    m_editingTitleText = m_session.loadedBoardName().value_or(QString());
    m_editingTitle = true;
    Q_EMIT titleEditingChanged();
}

std::optional<QString> BoardPanelState::commitTitleRename()
{
    // Makes a second commit, or one that follows a cancel, do nothing, so the name is not applied
    // twice.
    if (!m_editingTitle)
        return std::nullopt;
    // Trimmed before the comparison, so " Work " over "Work" counts as unchanged, and a name of
    // blanks alone leaves the old one. Neither gives a notice.
    const QString name = m_editingTitleText.trimmed();
    std::optional<QString> notice;
    if (!name.isEmpty() && name != m_session.loadedBoardName().value_or(QString())) {
        if (m_session.loadedBoardId()) {
            // The library may refuse; then the board keeps its old name and
            // the user is told instead of being shown a rename that did not happen.
            if (m_session.renameLoadedBoard(name))
                notice = QStringLiteral("Renamed to \u201C") + name + QStringLiteral("\u201D");
            else
                notice = BoardSaveFlow::failureTitle(name);
        } else {
            m_session.setUnsavedName(name);
        }
    }
    m_editingTitle = false;
    Q_EMIT titleEditingChanged();
    return notice;
}

void BoardPanelState::cancelTitleRename()
{
    // The text goes back to the board's name even when no edit is open, but then without a signal.
    m_editingTitleText = m_session.loadedBoardName().value_or(QString());
    if (!m_editingTitle)
        return;
    m_editingTitle = false;
    Q_EMIT titleEditingChanged();
}

void BoardPanelState::setFileDropTargeted(bool targeted)
{
    if (targeted == m_fileDropTargeted)
        return;
    m_fileDropTargeted = targeted;
    Q_EMIT fileDropTargetedChanged();
}

} // namespace quorvane
