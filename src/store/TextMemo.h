#pragma once

#include <QHash>
#include <QString>

#include "store/ItemText.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace quorvane {

// Facts worked out from a whole text, kept for as long as that very text
// lives: code asked again and again about one text (a row drawn, a menu
// opened) then reads it once, however long it is. A text is known by where
// its characters lie and how many there are; the memo holds a shared copy,
// so those characters can neither change nor be freed and reused
// meanwhile. A text set anew, even to the same characters, is worked out
// anew. Facts of texts that no one else holds any more are let go from
// time to time. For one thread.
template <typename Facts>
class TextMemo {
public:
    // A sweep comes after as many lookups as there are entries, and at
    // least `sweepInterval`: a memo of few, long texts sweeps at each.
    explicit TextMemo(qsizetype sweepInterval = 256)
        : m_minimumSweep(std::max<qsizetype>(1, sweepInterval))
        , m_sweepAfter(m_minimumSweep)
    {
    }

    // The facts of `text`, made by `make(text)` the first time it is asked
    // about. The reference holds until the next call.
    // `make` takes the text as an ItemText where it can (a Latin-1 text is
    // then not decoded for it), else as a QString.
    template <typename Make>
    Facts& of(const QString& text, Make&& make)
    {
        return of(ItemText::sharing(text), std::forward<Make>(make));
    }
    template <typename Make>
    Facts& of(const ItemText& text, Make&& make)
    {
        // A text without storage of its own (a literal, raw data) may sit
        // where another lay before: it is not kept.
        if (!text.ownsStorage()) {
            m_unkept = made(text, make);
            return m_unkept;
        }
        if (++m_lookups >= m_sweepAfter)
            sweep();
        const Key key{quintptr(text.data()), (text.size() << 1) | qsizetype(text.isLatin1())};
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            found = m_entries.insert(key, Entry{text, made(text, make)});
        return found->facts;
    }

    qsizetype size() const { return m_entries.size(); }

private:
    using Key = std::pair<quintptr, qsizetype>;
    struct Entry {
        ItemText text;
        Facts facts;
    };

    template <typename Make>
    static Facts made(const ItemText& text, Make& make)
    {
        if constexpr (std::is_invocable_v<Make&, const ItemText&>)
            return make(text);
        else
            return make(text.toString());
    }

    // A text let go by its owner is not held for long, and the sweeps cost
    // little per lookup.
    void sweep()
    {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->text.isDetached() ? m_entries.erase(it) : std::next(it);
        m_lookups = 0;
        m_sweepAfter = std::max(m_minimumSweep, m_entries.size());
    }

    QHash<Key, Entry> m_entries;
    Facts m_unkept{};
    qsizetype m_minimumSweep;
    qsizetype m_lookups = 0;
    qsizetype m_sweepAfter;
};

} // namespace quorvane
