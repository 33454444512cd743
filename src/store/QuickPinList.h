#pragma once

#include "store/ItemText.h"
#include "store/QuickPin.h"
#include "store/UserList.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace quorvane {

class Clock;
class UserDefaults;

// The quick pins above the history and their stored list. Kept apart from
// the history because pins outlive its trimming, retention and clears:
// only the full wipe and the user remove them.
class QuickPinList : public UserList<QuickPin> {
public:
    QuickPinList(UserDefaults& defaults, const Clock& clock, QObject* parent = nullptr);

    // Newest pin first.
    const QList<QuickPin>& pins() const { return m_entries; }
    void load();
    void save();
    // Pins a text at the top unless a pin of it exists already.
    void pin(const QString& content);
    bool isPinned(const QString& content) const;
    // The same, asked for history rows as they show: a Latin-1 text is
    // not decoded for it.
    bool isPinned(const ItemText& content) const;
    // Removes the pin with this id and saves.
    void remove(const QUuid& id);
    // Removes the first pin of the text and saves.
    void unpinContent(const QString& content);

};

} // namespace quorvane
