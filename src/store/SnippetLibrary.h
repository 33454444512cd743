#pragma once

#include "store/BoardAccentColor.h"
#include "store/PinnedSnippet.h"
#include "store/UserList.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

class Clock;
class UserDefaults;

// The snippet library: the user's saved texts in their manual order, and
// the stored list behind them. Every change is written at once, with the
// stored order renumbered to the list's.
class SnippetLibrary : public UserList<PinnedSnippet> {
public:
    SnippetLibrary(UserDefaults& defaults, const Clock& clock, QObject* parent = nullptr);

    // In manual order.
    const QList<PinnedSnippet>& snippets() const { return entries(); }
    void load();
    // Renumbers sortOrder to the list positions and writes the list.
    void save();
    void add(const QString& title, const QString& content, const std::optional<BoardAccentColor>& color);
    void update(const QUuid& id, const QString& title, const QString& content);
    void setColor(const QUuid& id, const std::optional<BoardAccentColor>& color);
    // One more paste of the snippet.
    void recordUse(const QUuid& id);
    // Removes every snippet with this id and saves.
    void remove(const QUuid& id);
    // Moves the snippets at `offsets` to stand before the one that was at
    // `destination` (the count: to the end), keeping their order, and saves.
    void move(const QList<int>& offsets, int destination);
    // The order lists show: manual, or by use.
    QList<PinnedSnippet> displayed(bool byUsage) const;

private:
    // Applies `change` to the snippet with this id, if there is one, and saves.
    template <typename Change>
    void changeOne(const QUuid& id, Change change);
    // Shows `snippets`, renumbered, and writes them.
    void commit(QList<PinnedSnippet> snippets);
    void write();
    // Sets sortOrder to the list positions; true when one changed.
    static bool renumbered(QList<PinnedSnippet>& snippets);
};

} // namespace quorvane
