#pragma once

#include "store/ItemText.h"
#include "store/QuickPin.h"
#include "store/TextMemo.h"
#include "store/UserList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace quorvane {

class Clock;
class UserDefaults;

// The quick pins above the history and their stored list. Kept apart from
// the history because pins outlive its trimming, retention and clears:
// only the full wipe and the user remove them.
//
// Texts are pins of each other when canonically equal. Every row of the
// picker asks whether its text is pinned, and a pin may run to megabytes:
// each pin's canonical form is made once, when the pin is made or loaded,
// and each asking text's answer is kept until the pins change.
class QuickPinList : public UserList<QuickPin> {
public:
    QuickPinList(UserDefaults& defaults, const Clock& clock, QObject* parent = nullptr);

    // Newest pin first.
    const QList<QuickPin>& pins() const { return entries(); }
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
    // Pin and unpin as a history row holds its text: the key the row's
    // question made is the pin's, and a Latin-1 text is decoded only for
    // the pin itself.
    void pin(const ItemText& content);
    void unpinContent(const ItemText& content);

private:
    // A text as pins are told apart: its canonical form (sharing the text
    // when it is in that form already) and that form's hash, the same for
    // either form of a text.
    struct TextKey {
        ItemText canonical;
        quint32 hash = 0;
    };
    static TextKey keyOf(const QString& text);

    // What a pin is compared by, with the text it was made from (shared):
    // a pin whose content is still that very text keeps its key.
    struct PinKey {
        QString content;
        TextKey key;
    };
    // Keys the pins of the list as it now is, each pin's made once.
    void keyPins();
    // The first pin canonically equal to `text`, whose canonical form's
    // hash and length are `hash` and `size`; -1 when there is none. Only a
    // pin of that hash and length is compared with the text, and the text
    // is put in canonical form only when it differs from such a pin as it
    // is (most texts are in that form already).
    qsizetype indexOf(quint32 hash, qsizetype size, const ItemText& text) const;
    qsizetype indexOf(const TextKey& key) const { return indexOf(key.hash, key.canonical.size(), key.canonical); }

    // Of one asking text: the hash and length of its canonical form, and
    // the answer as of the pins' version `version`.
    struct Answer {
        quint32 hash = 0;
        qsizetype size = 0;
        quint64 version = 0;
        bool pinned = false;
    };

    QList<QuickPin> m_keyed; // the list m_keys stand for
    QList<PinKey> m_keys;    // by position in m_keyed
    // Of a pin being added: made before its list is set.
    QHash<QUuid, PinKey> m_madeKeys;
    // The asking text's answer, its key made once.
    Answer& answerOf(const ItemText& content) const;

    quint64 m_version = 1;
    mutable TextMemo<Answer> m_answers;
};

} // namespace quorvane
