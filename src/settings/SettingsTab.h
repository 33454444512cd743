#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// The pages of the settings window, in sidebar order.
enum class SettingsTab { general, clipboard, privacy, ai, snippets, boards, backup, shortcuts, about };

QString rawValue(SettingsTab tab);
// Exactly one of the raw values, else none.
std::optional<SettingsTab> settingsTabFromRaw(const QString& raw);
QString sidebarLabel(SettingsTab tab);
// The name of the tab's symbol.
QString symbolName(SettingsTab tab);
const QList<SettingsTab>& allSettingsTabs();

} // namespace quorvane
