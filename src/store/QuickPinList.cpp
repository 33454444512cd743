#include "store/QuickPinList.h"

#include "platform/Clock.h"
#include "store/HistoryIndex.h"
#include "store/PerceivedText.h"

#include <algorithm>
#include <optional>

namespace quorvane {

namespace {

// While one of the two is held, another text cannot take its place: the
// same characters at the same place are the same text.
bool isSameText(const QString& a, const QString& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

QuickPinList::QuickPinList(UserDefaults& defaults, const Clock& clock, QObject* parent)
    : UserList(defaults, clock, QStringLiteral("quickPins"), QStringLiteral("QUICK_PINS_PARTIAL_DECODE"), parent)
{
    // Connected first: whoever hears of a change next may ask about pins.
    connect(this, &UserListBase::changed, this, [this] { keyPins(); });
}

void QuickPinList::load()
{
    loadInBackground(&QuickPin::fromJson, [](QList<QuickPin> pins) { return withUniqueIds(std::move(pins)); });
}

void QuickPinList::save()
{
    m_stored.write(entries(), [](const QuickPin& pin) { return pin.toJson(); });
}

QuickPinList::TextKey QuickPinList::keyOf(const QString& text)
{
    TextKey key;
    const QString canonical = PerceivedText::canonical(text);
    key.canonical = ItemText::sharing(canonical);
    key.hash = HistoryIndex::textHash(QStringView(canonical));
    return key;
}

void QuickPinList::keyPins()
{
    if (entries().isSharedWith(m_keyed))
        return;
    QHash<QUuid, const PinKey*> known;
    known.reserve(m_keys.size());
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        known.insert(m_keyed.at(i).id, &m_keys.at(i));
    QList<PinKey> keys;
    keys.reserve(entries().size());
    for (const QuickPin& pin : std::as_const(entries())) {
        if (const PinKey* old = known.value(pin.id); old && isSameText(old->content, pin.content))
            keys.append(*old);
        else if (const auto made = m_madeKeys.constFind(pin.id);
                 made != m_madeKeys.cend() && isSameText(made->content, pin.content))
            keys.append(*made);
        else
            keys.append({pin.content, keyOf(pin.content)});
    }
    m_madeKeys.clear();
    m_keys = std::move(keys);
    m_keyed = entries();
    ++m_version;
}

qsizetype QuickPinList::indexOf(quint32 hash, qsizetype size, const ItemText& text) const
{
    std::optional<ItemText> canonical;
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        const TextKey& key = m_keys.at(i).key;
        if (key.hash != hash || key.canonical.size() != size)
            continue;
        if (text == key.canonical)
            return i;
        if (!canonical)
            canonical = HistoryIndex::canonical(text);
        if (*canonical == key.canonical)
            return i;
    }
    return -1;
}

void QuickPinList::pin(const QString& content)
{
    finishLoading();
    const TextKey key = keyOf(content);
    if (indexOf(key) >= 0)
        return;
    const QuickPin made = QuickPin::make(content, m_clock.now());
    m_madeKeys.insert(made.id, {made.content, key});
    QList<QuickPin> pins = entries();
    pins.prepend(made);
    set(pins);
    save();
}

bool QuickPinList::isPinned(const QString& content) const
{
    return isPinned(ItemText::sharing(content));
}

void QuickPinList::pin(const ItemText& content)
{
    finishLoading();
    const Answer& answer = answerOf(content);
    if (indexOf(answer.hash, answer.size, content) >= 0)
        return;
    const QuickPin made = QuickPin::make(content.toString(), m_clock.now());
    // A Latin-1 text is its own canonical form, whose hash the row has.
    const TextKey key = content.isLatin1() ? TextKey{ItemText::sharing(made.content), answer.hash} : keyOf(made.content);
    m_madeKeys.insert(made.id, {made.content, key});
    QList<QuickPin> pins = entries();
    pins.prepend(made);
    set(pins);
    save();
}

QuickPinList::Answer& QuickPinList::answerOf(const ItemText& content) const
{
    // The asking text is read whole once for as long as it lives; after a
    // change of the pins, only its length and hash are compared again
    // (and its characters with a pin's of the same length and hash).
    return m_answers.of(content, [](const ItemText& text) {
        const ItemText canonical = HistoryIndex::canonical(text);
        return Answer{HistoryIndex::textHash(canonical), canonical.size()};
    });
}

bool QuickPinList::isPinned(const ItemText& content) const
{
    finishLoading();
    Answer& answer = answerOf(content);
    if (answer.version != m_version) {
        answer.pinned = indexOf(answer.hash, answer.size, content) >= 0;
        answer.version = m_version;
    }
    return answer.pinned;
}

void QuickPinList::remove(const QUuid& id)
{
    QList<QuickPin> pins = entries();
    pins.removeIf([&](const QuickPin& p) { return p.id == id; });
    set(pins);
    save();
}

void QuickPinList::unpinContent(const QString& content)
{
    finishLoading();
    // The first pin of the text, and that pin only: a second pin of the
    // same text (brought by a backup) stays until it is unpinned in turn.
    const qsizetype first = indexOf(keyOf(content));
    if (first < 0)
        return;
    remove(m_keyed.at(first).id);
}

void QuickPinList::unpinContent(const ItemText& content)
{
    finishLoading();
    const Answer& answer = answerOf(content);
    const qsizetype first = indexOf(answer.hash, answer.size, content);
    if (first < 0)
        return;
    remove(m_keyed.at(first).id);
}

} // namespace quorvane
