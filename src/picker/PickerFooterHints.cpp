/*
 * Builds the footer's list of hints anew for the tab it is given, as plain data that PickerFooter
 * paints in list order.
 */
#include "picker/PickerFooterHints.h"

namespace quorvane {

namespace {

FooterHint symbolHint(const char* symbol, const char* text)
{
    // The empty key cap is what makes PickerFooter draw the symbol instead.
    return {QString::fromLatin1(symbol), QString(), QString::fromLatin1(text)};
}

} // namespace

QList<FooterHint> footerHints(PickerTab tab)
{
    const FooterHint switchTab = symbolHint("arrow.right.to.line", "Switch Tab");
    switch (tab) {
    case PickerTab::clipboard:
        return {switchTab, symbolHint("arrow.up.arrow.down", "Navigate"), symbolHint("return", "Paste"),
                // Ctrl+click and the Ctrl shortcuts build the multi-selection.
                FooterHint{QString(), QStringLiteral("Ctrl"), QStringLiteral("Multi Select")}};
    case PickerTab::snippets:
        return {switchTab, symbolHint("arrow.up.arrow.down", "Navigate"), symbolHint("return", "Paste"),
                symbolHint("1.circle", "Quick Paste")};
    case PickerTab::boards:
        return {switchTab, symbolHint("cursorarrow.click", "Click to open"), symbolHint("pencil", "Hover for actions")};
    }
    // Reached by a value that is none of the enumerators; the footer is then blank. Without a
    // default case, compilers can warn when a new tab is not handled above.
    return {};
}

} // namespace quorvane
