/*
 * Gives each empty state its symbol name and its wording. emptyStateHeight() and paintEmptyState()
 * both take their text from here, so a longer wording changes the measured height along with the
 * drawing. The switch has no default, which lets a compiler that warns about unhandled enumerators
 * point here when a state is added.
 */
#include "ui/PickerEmptyState.h"

namespace quorvane {

EmptyStateText emptyStateText(PickerEmptyState state)
{
    switch (state) {
    case PickerEmptyState::none:
        return {};
    case PickerEmptyState::noResults:
        // The hint is left out of the braces and so starts as an empty string; with the detail
        // empty too, only symbol and title are drawn.
        return {QStringLiteral("magnifyingglass"), QStringLiteral("No results"), QString()};
    case PickerEmptyState::nothingCopied:
        return {QStringLiteral("doc.on.clipboard"), QStringLiteral("Nothing copied yet"),
                QStringLiteral("Copy something with Ctrl+C to get started")};
    case PickerEmptyState::loadingHistory:
        return {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Loading history\u2026"), QString()};
    case PickerEmptyState::noMatchingSnippets:
        return {QStringLiteral("magnifyingglass"), QStringLiteral("No matching snippets"), QString()};
    case PickerEmptyState::noSnippetsYet:
        return {QStringLiteral("text.quote"), QStringLiteral("Save text you reuse often"),
                QStringLiteral("Snippets are short pieces of text you keep on hand \u2014 email signatures, support "
                               "replies, code stubs, addresses, anything you paste over and over."),
                QStringLiteral("Click + Add Snippet above, or right-click any clipboard item \u2192 Save as "
                               "Snippet.")};
    case PickerEmptyState::noBoardsYet:
        return {QStringLiteral("rectangle.on.rectangle.angled"), QStringLiteral("Build your first board"),
                QStringLiteral("A board is a collection of pre-loaded items you can paste during live demos, sales "
                               "calls, or repetitive tasks. Drop it on a second monitor \u2014 it stays there while "
                               "you present in another app, and the audience never sees your reference list.")};
    }
    // Reached only by a value that is none of the enumerators, since each case returns.
    return {};
}

} // namespace quorvane
