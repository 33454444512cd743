#include "store/QuickPinList.h"

#include "platform/Clock.h"
#include "store/HistoryIndex.h"
#include "store/PerceivedText.h"

#include <algorithm>

namespace quorvane {

QuickPinList::QuickPinList(UserDefaults& defaults, const Clock& clock, QObject* parent)
    : UserList(defaults, clock, QStringLiteral("quickPins"), QStringLiteral("QUICK_PINS_PARTIAL_DECODE"), parent)
{
}

void QuickPinList::load() { set(withUniqueIds(m_stored.read<QuickPin>(&QuickPin::fromJson).values)); }

void QuickPinList::save()
{
    m_stored.write(m_entries, [](const QuickPin& pin) { return pin.toJson(); });
}

void QuickPinList::pin(const QString& content)
{
    if (isPinned(content))
        return;
    QList<QuickPin> pins = m_entries;
    pins.prepend(QuickPin::make(content, m_clock.now()));
    set(pins);
    save();
}

bool QuickPinList::isPinned(const QString& content) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const QuickPin& p) { return PerceivedText::equal(p.content, content); });
}

bool QuickPinList::isPinned(const ItemText& content) const
{
    if (!content.isLatin1())
        return isPinned(content.toString());
    // A Latin-1 text is in canonical form: a pin is the same text when its
    // canonical form equals it, and that form is never longer than the pin.
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const QuickPin& p) {
        return p.content.size() >= content.size() && content == HistoryIndex::canonical(p.content);
    });
}

void QuickPinList::remove(const QUuid& id)
{
    QList<QuickPin> pins = m_entries;
    pins.removeIf([&](const QuickPin& p) { return p.id == id; });
    set(pins);
    save();
}

void QuickPinList::unpinContent(const QString& content)
{
    // The first pin of the text, and that pin only: a second pin of the
    // same text (brought by a backup) stays until it is unpinned in turn.
    const auto first = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&](const QuickPin& p) { return PerceivedText::equal(p.content, content); });
    if (first == m_entries.cend())
        return;
    remove(first->id);
}

} // namespace quorvane
