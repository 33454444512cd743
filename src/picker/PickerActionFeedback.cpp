#include "picker/PickerActionFeedback.h"

#include "picker/PickerListState.h"
#include "picker/rows/ClipboardItemRowView.h"
#include "picker/state/PickerNavState.h"
#include "store/ClipboardManager.h"

namespace quorvane {

PickerActionFeedback::PickerActionFeedback(ClipboardManager& manager, PickerNavState& navState,
                                           PickerListState& list, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_navState(navState)
    , m_list(list)
    , m_processingLabel(ClipboardItemRowState::defaultProcessingLabel())
{
    m_snippetSavedTimer.setSingleShot(true);
    connect(&m_snippetSavedTimer, &QTimer::timeout, this, [this] { setSnippetSavedFlash(false); });
    m_actionHighlightTimer.setSingleShot(true);
    connect(&m_actionHighlightTimer, &QTimer::timeout, this, [this] { setActionHighlightId(std::nullopt); });
    m_actionErrorTimer.setSingleShot(true);
    connect(&m_actionErrorTimer, &QTimer::timeout, this, [this] { setActionErrorMessage(std::nullopt); });
}

// --- Tools at work ------------------------------------------------------------

void PickerActionFeedback::setProcessing(const QUuid& itemId, const std::optional<QString>& label)
{
    m_processingId = itemId;
    m_processingLabel = label.value_or(ClipboardItemRowState::defaultProcessingLabel());
    Q_EMIT rowsChanged();
}

void PickerActionFeedback::processingDone(const QUuid& itemId)
{
    // Another tool's spinner, on another item, is not this one's to end; a
    // notice that names no item ends whichever shows.
    if (!itemId.isNull() && m_processingId != itemId)
        return;
    if (!m_processingId)
        return;
    m_processingId.reset();
    m_processingLabel = ClipboardItemRowState::defaultProcessingLabel();
    Q_EMIT rowsChanged();
}

// --- Results of actions -----------------------------------------------------

void PickerActionFeedback::confirmAction(const QUuid& itemId)
{
    // A tool's result that the search hides would be highlighted where
    // nobody sees it: the search goes, and the new row shows on top.
    if (!m_list.searchText().isEmpty() && m_navState.activeTab() == PickerTab::clipboard) {
        const std::optional<ClipboardItem> item = m_manager.item(itemId);
        if (item && !PickerLists::itemMatches(*item, PickerSearch(m_list.searchText(), m_list.locale())))
            m_list.setSearchText(QString());
    }
    // The keys act on the row that now stands out, scrolled into view: the
    // result, or the item itself when no item was made. The first row may
    // be a quick pin far out of sight. It is the highlighted row too, and
    // Return's, even where a menu was opened by the pointer: the row the
    // pointer rested on before the tool ran is not what the user sees lit.
    if (const std::optional<int> row = m_list.lists().navigableIndexOf(m_navState.activeTab(), itemId))
        m_list.highlightForKeys(*row);
    setOcrScrollTarget(itemId);
    setActionHighlightId(itemId);
    m_actionHighlightTimer.start(m_timings.actionHighlightMs);
}

void PickerActionFeedback::showActionError(const QString& message)
{
    setActionErrorMessage(message);
    m_actionErrorTimer.start(m_timings.actionErrorMs);
}

void PickerActionFeedback::setActionHighlightId(const std::optional<QUuid>& id)
{
    if (m_actionHighlightId == id)
        return;
    m_actionHighlightId = id;
    Q_EMIT actionHighlightChanged();
}

void PickerActionFeedback::setActionErrorMessage(const std::optional<QString>& message)
{
    if (m_actionErrorMessage == message)
        return;
    m_actionErrorMessage = message;
    Q_EMIT actionErrorMessageChanged();
}

void PickerActionFeedback::setOcrScrollTarget(const std::optional<QUuid>& id)
{
    if (m_ocrScrollTarget == id)
        return;
    m_ocrScrollTarget = id;
    Q_EMIT ocrScrollTargetChanged();
}

void PickerActionFeedback::flashSnippetSaved()
{
    setSnippetSavedFlash(true);
    m_snippetSavedTimer.start(m_timings.snippetSavedFlashMs);
}

void PickerActionFeedback::startOver()
{
    m_snippetSavedTimer.stop();
    m_actionHighlightTimer.stop();
    m_actionErrorTimer.stop();
    setActionHighlightId(std::nullopt);
    setActionErrorMessage(std::nullopt);
    setOcrScrollTarget(std::nullopt);
    setSnippetSavedFlash(false);
}

void PickerActionFeedback::setSnippetSavedFlash(bool shown)
{
    if (m_snippetSavedFlash == shown)
        return;
    m_snippetSavedFlash = shown;
    Q_EMIT snippetSavedFlashChanged(shown);
}

} // namespace quorvane
