/*
 * Lists the tabs in order and converts them to and from their stored strings. Reading back and
 * stepping both use that list, so a new tab has to be added there as well as in rawValue().
 */
#include "picker/state/PickerTab.h"

namespace quorvane {

const QList<PickerTab>& allPickerTabs()
{
    static const QList<PickerTab> all{PickerTab::clipboard, PickerTab::snippets, PickerTab::boards};
    return all;
}

QString rawValue(PickerTab tab)
{
    switch (tab) {
    case PickerTab::clipboard:
        return QStringLiteral("clipboard");
    case PickerTab::snippets:
        return QStringLiteral("snippets");
    case PickerTab::boards:
        return QStringLiteral("boards");
    }
    return {};
}

std::optional<PickerTab> pickerTabFromRaw(const QString& raw)
{
    for (PickerTab tab : allPickerTabs())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

PickerTab nextPickerTab(PickerTab tab)
{
    const QList<PickerTab>& all = allPickerTabs();
    // From boards, (2 + 1) % 3 gives 0, the clipboard tab.
    return all.at((all.indexOf(tab) + 1) % all.size());
}

} // namespace quorvane
