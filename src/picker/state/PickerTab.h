#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// The picker's tabs, in the order the Tab key steps through them. Stored by
// raw string under "pickerLastTab".
enum class PickerTab { clipboard, snippets, boards };

const QList<PickerTab>& allPickerTabs();
QString rawValue(PickerTab tab);                            // "clipboard", "snippets", "boards"
std::optional<PickerTab> pickerTabFromRaw(const QString& raw); // exact, case-sensitive
// The tab after `tab`, wrapping from the last to the first.
PickerTab nextPickerTab(PickerTab tab);

} // namespace quorvane
