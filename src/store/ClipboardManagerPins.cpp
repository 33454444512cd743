// The store's quick pins and snippets, kept by their own lists.
#include "store/ClipboardManager.h"

namespace quorvane {

// Replaces the whole list of pins. No signal is emitted here or in the other forwards below, so
// any notice of a change has to come from the lists themselves.
void ClipboardManager::setQuickPins(const QList<QuickPin>& pins) { m_quickPins.set(pins); }

void ClipboardManager::loadQuickPins() { m_quickPins.load(); }

void ClipboardManager::saveQuickPins() { m_quickPins.save(); }

void ClipboardManager::pinItem(const QString& content) { m_quickPins.pin(content); }

// Hands the ItemText on as it is, without turning it into a QString first; the same holds for the
// other ItemText overloads.
void ClipboardManager::pinItem(const ItemText& content) { m_quickPins.pin(content); }

bool ClipboardManager::isPinned(const QString& content) const { return m_quickPins.isPinned(content); }

bool ClipboardManager::isPinned(const ItemText& content) const { return m_quickPins.isPinned(content); }

// Takes the pin's id, while unpinContent finds its pin by the text.
void ClipboardManager::removeQuickPin(const QUuid& id) { m_quickPins.remove(id); }

void ClipboardManager::unpinContent(const QString& content) { m_quickPins.unpinContent(content); }

void ClipboardManager::unpinContent(const ItemText& content) { m_quickPins.unpinContent(content); }

void ClipboardManager::setPinnedItems(const QList<PinnedSnippet>& snippets) { m_snippets.set(snippets); }

void ClipboardManager::loadPinnedItems() { m_snippets.load(); }

void ClipboardManager::savePinnedItems() { m_snippets.save(); }

void ClipboardManager::addSnippet(const QString& title, const QString& content,
                                  const std::optional<BoardAccentColor>& color)
{
    m_snippets.add(title, content, color);
}

// Carries only the title and content; a colour change goes through setSnippetColor.
void ClipboardManager::updateSnippet(const QUuid& id, const QString& title, const QString& content)
{
    m_snippets.update(id, title, content);
}

void ClipboardManager::setSnippetColor(const QUuid& id, const std::optional<BoardAccentColor>& color)
{
    m_snippets.setColor(id, color);
}

void ClipboardManager::recordSnippetUse(const QUuid& id) { m_snippets.recordUse(id); }

void ClipboardManager::removeSnippet(const QUuid& id) { m_snippets.remove(id); }

void ClipboardManager::moveSnippets(const QList<int>& offsets, int destination) { m_snippets.move(offsets, destination); }

// Reads the sort setting at each call, so a changed setting shows the next time the list is asked
// for. The caller gets a list of its own, and editing it does not change the stored snippets.
QList<PinnedSnippet> ClipboardManager::displaySnippets() const
{
    return m_snippets.displayed(m_settings.sortSnippetsByUsage);
}

} // namespace quorvane
