/*
 * Keeps the user's saved texts as one list in which a snippet's position is its manual order. An
 * edit copies the current list, changes the copy and hands it to commit(), which numbers sortOrder
 * from 0 up, sets the list and then writes it, so what is stored matches what is shown. Edits that
 * name an unknown id or no valid offset return before the commit, and nothing is written.
 */
#include "store/SnippetLibrary.h"

#include "platform/Clock.h"

#include <algorithm>

namespace quorvane {

SnippetLibrary::SnippetLibrary(UserDefaults& defaults, const Clock& clock, QObject* parent)
    : UserList(defaults, clock, QStringLiteral("pinnedItems"), QStringLiteral("SNIPPETS_PARTIAL_DECODE"), parent)
{
}

void SnippetLibrary::load()
{
    // Not written back here: the next save renumbers the stored order and
    // keeps the identifiers given to repeats.
    loadInBackground(&PinnedSnippet::fromJson, [](QList<PinnedSnippet> snippets) {
        return withUniqueIds(inManualOrder(std::move(snippets)));
    });
}

void SnippetLibrary::save()
{
    QList<PinnedSnippet> snippets = entries();
    // The list is set again only when a number was off, but it is written either way.
    if (renumbered(snippets))
        set(snippets);
    write();
}

bool SnippetLibrary::renumbered(QList<PinnedSnippet>& snippets)
{
    bool changed = false;
    for (qsizetype i = 0; i < snippets.size(); ++i) {
        // Read through as_const because the plain operator[] would detach the list from its shared
        // copy even when no number is wrong.
        if (std::as_const(snippets)[i].sortOrder != i) {
            snippets[i].sortOrder = i;
            changed = true;
        }
    }
    return changed;
}

void SnippetLibrary::write()
{
    m_stored.write(entries(), [](const PinnedSnippet& snippet) { return snippet.toJson(); });
}

void SnippetLibrary::commit(QList<PinnedSnippet> snippets)
{
    // Renumbered before it is shown: one change, told once.
    renumbered(snippets);
    set(snippets);
    write();
}

void SnippetLibrary::add(const QString& title, const QString& content, const std::optional<BoardAccentColor>& color)
{
    PinnedSnippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.title = title;
    snippet.content = content;
    snippet.createdAt = m_clock.now();
    // The index that append() is about to give it, so renumbering leaves this value alone.
    snippet.sortOrder = entries().size();
    snippet.color = color;
    QList<PinnedSnippet> snippets = entries();
    snippets.append(snippet);
    commit(snippets);
}

template <typename Change>
void SnippetLibrary::changeOne(const QUuid& id, Change change)
{
    for (qsizetype i = 0; i < entries().size(); ++i) {
        // Only the first snippet with the id is changed, whereas remove() takes out all that carry
        // it.
        if (entries()[i].id != id)
            continue;
        QList<PinnedSnippet> snippets = entries();
        change(snippets[i]);
        commit(snippets);
        return;
    }
}

void SnippetLibrary::update(const QUuid& id, const QString& title, const QString& content)
{
    changeOne(id, [&](PinnedSnippet& s) {
        s.title = title;
        s.content = content;
    });
}

void SnippetLibrary::setColor(const QUuid& id, const std::optional<BoardAccentColor>& color)
{
    changeOne(id, [&](PinnedSnippet& s) { s.color = color; });
}

void SnippetLibrary::recordUse(const QUuid& id)
{
    changeOne(id, [&](PinnedSnippet& s) {
        s.useCount += 1;
        s.lastUsedAt = m_clock.now();
    });
}

void SnippetLibrary::remove(const QUuid& id)
{
    QList<PinnedSnippet> snippets = entries();
    if (snippets.removeIf([&](const PinnedSnippet& s) { return s.id == id; }) == 0)
        return;
    commit(snippets);
}

void SnippetLibrary::move(const QList<int>& offsets, int destination)
{
    const int count = int(entries().size());
    QList<int> sources;
    // A repeated offset would be counted twice in `before` below: {1, 1} to 2 would give position
    // 0 instead of 1.
    for (int o : offsets)
        if (o >= 0 && o < count && !sources.contains(o))
            sources.append(o);
    if (sources.isEmpty())
        return;
    std::sort(sources.begin(), sources.end());
    destination = std::clamp(destination, 0, count);

    QList<PinnedSnippet> moved;
    QList<PinnedSnippet> rest;
    for (int i = 0; i < count; ++i)
        (sources.contains(i) ? moved : rest).append(entries()[i]);
    // The destination counted the moved snippets that stood before it.
    const auto before = std::count_if(sources.cbegin(), sources.cend(), [&](int o) { return o < destination; });
    // With A B C D E, offsets {3, 1} and destination 4, B and D are lifted out and A C E stay.
    // Both stood before 4, so they go in at 4 - 2 = 2, giving A C B D E. The clamp above keeps
    // this within `rest`.
    const qsizetype at = destination - before;
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(at + i, moved[i]);
    commit(rest);
}

QList<PinnedSnippet> SnippetLibrary::displayed(bool byUsage) const
{
    return byUsage ? inUsageOrder(entries()) : entries();
}

} // namespace quorvane
