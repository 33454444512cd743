/*
 * Keeps one table row per settings tab and answers from it: the raw string, the label, the symbol
 * and the place in the order. Lookups by tab go through info(), the lookup by string scans the raw
 * column, and the list of tabs is read from the rows top to bottom.
 */
#include "settings/SettingsTab.h"

namespace quorvane {

namespace {

struct TabInfo {
    SettingsTab tab;
    const char* raw;
    const char* label;
    const char* symbol;
};

// The row order is the order allSettingsTabs() hands out. A new enum value needs a row here, or
// info() answers with the first one.
constexpr TabInfo kTabs[] = {
    {SettingsTab::general, "general", "General", "gearshape"},
    {SettingsTab::clipboard, "clipboard", "Clipboard", "doc.on.clipboard"},
    {SettingsTab::privacy, "privacy", "Privacy", "lock.shield"},
    {SettingsTab::ai, "ai", "AI", "sparkles"},
    {SettingsTab::snippets, "snippets", "Snippets", "text.quote"},
    {SettingsTab::boards, "boards", "Boards", "rectangle.on.rectangle.angled"},
    {SettingsTab::backup, "backup", "Backup", "externaldrive"},
    {SettingsTab::shortcuts, "shortcuts", "Shortcuts", "keyboard"},
    {SettingsTab::about, "about", "About", "info.circle"},
};

const TabInfo& info(SettingsTab tab)
{
    for (const TabInfo& i : kTabs)
        if (i.tab == tab)
            return i;
    return kTabs[0];
}

} // namespace

QString rawValue(SettingsTab tab) { return QString::fromLatin1(info(tab).raw); }

std::optional<SettingsTab> settingsTabFromRaw(const QString& raw)
{
    for (const TabInfo& i : kTabs)
        if (raw == QLatin1String(i.raw))
            return i.tab;
    return std::nullopt;
}

QString sidebarLabel(SettingsTab tab) { return QString::fromLatin1(info(tab).label); }

QString symbolName(SettingsTab tab) { return QString::fromLatin1(info(tab).symbol); }

const QList<SettingsTab>& allSettingsTabs()
{
    // Filled on the first call and kept, so the returned reference stays valid.
    static const QList<SettingsTab> tabs = [] {
        QList<SettingsTab> list;
        for (const TabInfo& i : kTabs)
            list.append(i.tab);
        return list;
    }();
    return tabs;
}

} // namespace quorvane
