/*
 * Carries out what the user does to a picker row: clicks, button presses and menu requests become
 * calls on the store, the paster, the editors or the callbacks. What a row offers is worked out
 * anew from its kind and the features present at that moment. A press is checked against that same
 * list before anything runs, so offering and accepting follow one rule. Deleting, pinning and
 * saving are methods of their own, which pressRowButton shares with other callers.
 */
#include "picker/PickerRowActions.h"

#include "picker/PickerActionFeedback.h"
#include "picker/PickerEditors.h"
#include "picker/PickerListState.h"
#include "picker/PickerRowPaster.h"
#include "store/ClipboardManager.h"
#include "ui/AppNotifications.h"

namespace quorvane {

// The parameters are kept as references, so they must all outlive this object.
PickerRowActions::PickerRowActions(ClipboardManager& manager, const PickerCallbacks& callbacks,
                                   PickerListState& list, PickerRowPaster& paster, PickerEditors& editors,
                                   PickerActionFeedback& feedback)
    : m_manager(manager)
    , m_callbacks(callbacks)
    , m_list(list)
    , m_paster(paster)
    , m_editors(editors)
    , m_feedback(feedback)
{
}

PickerFeatures PickerRowActions::features() const
{
    PickerFeatures features;
    // A tool counts as present while its callback is set. This is read at each call, so setting or
    // clearing a callback changes the buttons the next time a row asks.
    features.preview = bool(m_callbacks.onPreview);
    features.extractText = bool(m_callbacks.onExtractText);
    features.pickColor = bool(m_callbacks.onPickColor);
    features.removeBackground = bool(m_callbacks.onRemoveBackground);
    features.snippetEditor = m_snippetEditorsAvailable;
    return features;
}

void PickerRowActions::clickRow(const NavigableRow& row, bool toggle)
{
    // Only history items can be selected. Once one is, a plain click on another item joins it to
    // the selection instead of pasting, and a click on a selected item takes it out. Pins and
    // snippets are pasted even when toggle is set.
    if (const ClipboardItem* item = row.item(); item && (toggle || !m_list.selectedIds().isEmpty())) {
        m_list.toggleSelection(item->id);
        return;
    }
    m_paster.pasteRow(row);
}

QList<RowButton> PickerRowActions::rowButtons(const NavigableRow& row) const
{
    const PickerFeatures f = features();
    switch (row.kind()) {
    case NavigableRow::Kind::item:
        return itemRowButtons(*row.item(), isItemPinned(*row.item()), f);
    case NavigableRow::Kind::pin:
        return pinRowButtons();
    case NavigableRow::Kind::snippet:
        return snippetRowButtons(f);
    }
    return {};
}

ClipboardItemRowState PickerRowActions::itemRowState(const ClipboardItem& item, int position,
                                                     int navigableIndex) const
{
    ClipboardItemRowState state;
    state.index = position;
    state.isKeyboardHighlighted = m_list.isKeyboardHighlighted(navigableIndex);
    // A selected item has an order from 1 up. Anything else means not selected, and selectionOrder
    // then keeps its default.
    const int order = m_list.selectionOrder(item.id);
    state.isSelected = order > 0;
    state.isMultiSelectMode = !m_list.selectedIds().isEmpty();
    if (order > 0)
        state.selectionOrder = order;
    state.isPinned = isItemPinned(item);
    // Each of these three needs the general AI switch as well as its own, so turning the general
    // one off hides them all.
    const StoreSettings& settings = m_manager.settings();
    state.showCategoryBadge = settings.aiFeaturesEnabled && settings.autoCategorizeEnabled;
    state.showTranslation = settings.aiFeaturesEnabled && settings.translateEnabled;
    state.showTransform = settings.aiFeaturesEnabled && settings.transformEnabled;
    state.isSuggested = m_manager.isSuggestedSnippet(item);
    state.isProcessing = m_feedback.processingItemId() == item.id;
    // Filled in for every item row, whichever item is being worked on. isProcessing says whether
    // the label concerns this one.
    state.processingLabel = m_feedback.processingLabel();
    return state;
}

void PickerRowActions::pressRowButton(const NavigableRow& row, RowButton button)
{
    // Only what the row offers: a stale click on a button that has gone
    // since (its tool was taken away) does nothing.
    if (!rowButtons(row).contains(button))
        return;
    if (const ClipboardItem* item = row.item()) {
        switch (button) {
        case RowButton::pin:
        case RowButton::unpin:
            togglePin(*item);
            break;
        case RowButton::saveSnippet:
            saveAsSnippet(item->content.toString());
            break;
        case RowButton::pastePlain:
            m_paster.pasteAsPlainText(item->content.toString());
            break;
        case RowButton::preview:
            // Called without a test: the button passed the check above only because features()
            // found this callback set. The same holds for extractText and pickColor below.
            m_callbacks.onPreview(*item);
            break;
        case RowButton::extractText:
            m_callbacks.onExtractText(*item);
            break;
        case RowButton::pickColor:
            m_callbacks.onPickColor(*item);
            break;
        case RowButton::removeBackground:
            // The row only asks; whoever listens does the work.
            Q_EMIT AppNotifications::shared().removeBackground(item->id);
            break;
        case RowButton::remove:
            deleteItem(*item);
            break;
        // itemRowButtons never offers edit, so a press cannot get here. The case completes the
        // switch.
        case RowButton::edit:
            break;
        }
    } else if (const QuickPin* pin = row.pin()) {
        switch (button) {
        case RowButton::saveSnippet:
            saveAsSnippet(pin->content);
            break;
        case RowButton::pastePlain:
            // A pin holds plain text already.
            m_paster.pasteRow(row);
            break;
        // A pin is nothing but its place among the pins, so unpinning and removing it are the same
        // act.
        case RowButton::unpin:
        case RowButton::remove:
            removePin(pin->id);
            break;
        default:
            break;
        }
    } else if (const PinnedSnippet* snippet = row.snippet()) {
        // These two are all that snippetRowButtons can offer.
        if (button == RowButton::remove)
            removeSnippet(snippet->id);
        else if (button == RowButton::edit)
            m_editors.editSnippet(snippet->id);
    }
}

void PickerRowActions::openItemMenu(const NavigableRow& row, const QPoint& globalPos)
{
    // A row opens a menu only if the callback for its kind is set. A snippet row has none and
    // falls through both branches.
    if (const ClipboardItem* item = row.item()) {
        if (m_callbacks.onItemMenu)
            m_callbacks.onItemMenu(*item, globalPos);
    } else if (const QuickPin* pin = row.pin()) {
        // Never the item menu: its label and edit entries would save
        // nothing, a pin's text being no history item.
        if (m_callbacks.onPinMenu)
            m_callbacks.onPinMenu(PickerRowPaster::transientTextItem(pin->content, m_manager.clock().now()),
                                  globalPos);
    }
}

bool PickerRowActions::isItemPinned(const ClipboardItem& item) const
{
    // isText() comes first, so the store is asked about text only. An image or a file counts as
    // not pinned.
    return item.isText() && m_manager.isPinned(item.content);
}

void PickerRowActions::deleteItem(const ClipboardItem& item)
{
    // Without this the selection would keep the id of an item that is gone. Since any selected id
    // puts the rows in multi-select mode, a plain click on an item would go on selecting instead
    // of pasting.
    m_list.dropFromSelection(item.id);
    m_manager.remove(item);
}

void PickerRowActions::togglePin(const ClipboardItem& item)
{
    // Checked here too, as this method is public and can be called without the button list having
    // ruled out images and files.
    if (!item.isText())
        return;
    // Asked at the moment of the press, so a double click cannot pin twice.
    if (m_manager.isPinned(item.content))
        m_manager.unpinContent(item.content);
    else
        m_manager.pinItem(item.content);
}

void PickerRowActions::removePin(const QUuid& pinId)
{
    m_manager.removeQuickPin(pinId);
}

void PickerRowActions::removeSnippet(const QUuid& snippetId)
{
    m_manager.removeSnippet(snippetId);
}

void PickerRowActions::saveAsSnippet(const QString& content)
{
    // With an editor available nothing is stored yet; the content is only handed to it. Otherwise
    // the snippet is added at once under a title made from the content, and the flash is the sign
    // that it was saved.
    if (m_snippetEditorsAvailable) {
        m_editors.openSaveSnippetEditor(content);
        return;
    }
    m_manager.addSnippet(PickerEditors::defaultSnippetTitle(content), content, std::nullopt);
    m_feedback.flashSnippetSaved();
}

} // namespace quorvane
