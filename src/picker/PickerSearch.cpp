#include "picker/PickerSearch.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace quorvane {

namespace {

enum class AsciiScan { found, absent, notAscii };

// Whether `text` contains `needle` (ASCII, folded) among its ASCII
// characters, ignoring the case of letters, looking at each character once.
// For a text all ASCII, that is what a plain contains of the folded forms
// answers, without folding the text. A match found in a text that holds
// other letters too stands as well: where A-Z lower plainly, folding
// lowers every ASCII letter alike wherever it is and puts nothing between
// two ASCII neighbours. Only an absent needle in such a text needs the
// folded form (K, the Kelvin sign, folds to k).
// Of a Latin-1 text the same, a byte a character.
//
// Run over every item at each keystroke, it reads eight bytes at a time:
// the characters that could start the needle are picked out of a word at
// once, and only those are compared further.
template <typename Unit>
AsciiScan asciiScan(const Unit* t, qsizetype n, const QString& needle)
{
    constexpr int lanes = sizeof(quint64) / sizeof(Unit);
    // A unit of 1 in every lane, and the top bit of every lane.
    constexpr quint64 ones = sizeof(Unit) == 1 ? 0x0101010101010101ull : 0x0001000100010001ull;
    constexpr quint64 highs = ones << (8 * sizeof(Unit) - 1);
    // The bits that no ASCII character has, in every lane.
    constexpr quint64 beyondAscii = sizeof(Unit) == 1 ? 0x8080808080808080ull : 0xff80ff80ff80ff80ull;

    const qsizetype m = needle.size();
    const char16_t* q = reinterpret_cast<const char16_t*>(needle.constData());
    // Setting bit 5 lowers A-Z and leaves a-z alone; it is applied only
    // where the needle has a letter, since it also changes other symbols.
    // No character beyond ASCII becomes an ASCII one by it.
    const auto isLetter = [](char16_t c) { return c >= u'a' && c <= u'z'; };
    const auto same = [&](char16_t c, char16_t lowerNeedle) {
        return (isLetter(lowerNeedle) ? char16_t(c | 0x20) : c) == lowerNeedle;
    };
    const auto matchesAt = [&](qsizetype i) {
        qsizetype j = 1;
        while (j < m && same(t[i + j], q[j]))
            ++j;
        return j == m;
    };
    // The top bit of each lane of `word` that may hold `c` (ignoring case
    // where `c` is a letter); every lane that does hold it is among them
    // (a lane just above one that holds it may be too, and is told apart
    // by the comparison that follows).
    const auto lanesHolding = [&](quint64 word, char16_t c) {
        const quint64 x = (word | (isLetter(c) ? ones * 0x20 : 0)) ^ (ones * c); // a zero lane where `c` is
        return (x - ones) & ~x & highs;
    };
    const char16_t first = q[0];
    const char16_t last = q[m - 1];

    quint64 seen = 0;
    qsizetype i = 0;
    // Whole words of places where the needle could start; a place counts
    // only where its last character is in place too, which few are.
    for (; i + lanes + m - 1 <= n; i += lanes) {
        quint64 word;
        std::memcpy(&word, t + i, sizeof word);
        seen |= word;
        quint64 places = lanesHolding(word, first);
        if (places && m > 1) {
            quint64 ends;
            std::memcpy(&ends, t + i + m - 1, sizeof ends);
            places &= lanesHolding(ends, last);
        }
        for (; places; places &= places - 1) {
            const qsizetype k = std::countr_zero(places) / (8 * qsizetype(sizeof(Unit)));
            if (same(t[i + k], first) && matchesAt(i + k))
                return AsciiScan::found;
        }
    }
    for (; i + m <= n; ++i) {
        seen |= t[i];
        if (same(t[i], first) && matchesAt(i))
            return AsciiScan::found;
    }
    for (; i < n; ++i)
        seen |= t[i];
    return seen & beyondAscii ? AsciiScan::notAscii : AsciiScan::absent;
}

AsciiScan asciiScan(TextView text, const QString& needle)
{
    if (text.isLatin1())
        return asciiScan(reinterpret_cast<const uchar*>(text.data()), text.size(), needle);
    return asciiScan(static_cast<const char16_t*>(text.data()), text.size(), needle);
}

} // namespace

PickerSearch::PickerSearch(const QString& query, const QLocale& locale)
    : m_query(query)
    , m_folding(locale)
    , m_folded(m_folding.fold(query))
    , m_asciiFields(m_folding.foldsAsciiPlainly())
    , m_asciiQuery(ItemSearchForm::isAscii(m_folded))
    , m_matcher(m_folded)
{
}

bool PickerSearch::containsQuery(const QString& folded) const
{
    // One character: a plain scan is quicker than any skipping.
    if (m_folded.size() == 1)
        return folded.contains(m_folded.front());
    return m_matcher.indexIn(folded) >= 0;
}

namespace {

std::atomic<quint64> s_wholeTextUnitsRead{0};

void countRead(const QString& text)
{
    s_wholeTextUnitsRead.fetch_add(quint64(text.size()), std::memory_order_relaxed);
}

} // namespace

quint64 PickerSearch::wholeTextUnitsRead() { return s_wholeTextUnitsRead.load(std::memory_order_relaxed); }

bool PickerSearch::matches(const QString& field) const
{
    if (m_query.isEmpty())
        return true;
    countRead(field);
    return containsQuery(m_folding.fold(field));
}

bool PickerSearch::matches(const QString& field, const QString* folded) const
{
    if (m_query.isEmpty())
        return true;
    countRead(field);
    return !field.isEmpty() && textMatches(field, folded);
}

bool PickerSearch::matches(const ClipboardItem& item, const ItemSearchForm* form, ItemSearchForm::Field field) const
{
    if (m_query.isEmpty())
        return true;
    const TextView text = ItemSearchForm::fieldText(item, field);
    if (text.isEmpty())
        return false;
    // A field folded in advance is answered by its form without reading
    // the field's own characters: items from one window share their form,
    // whose folded text is at hand, while each item's own title lies
    // elsewhere in memory.
    const QString* folded = nullptr;
    if (form && form->language() == m_folding.language())
        folded = form->folded(field, text);
    return textMatches(text, folded);
}

bool PickerSearch::textMatches(TextView text, const QString* folded) const
{
    if (folded)
        return containsQuery(*folded);
    if (m_asciiFields) {
        if (!m_asciiQuery) {
            // A text all ASCII folds to ASCII, which cannot contain it.
            if (ItemSearchForm::isAscii(text))
                return false;
        } else if (const AsciiScan scan = asciiScan(text, m_folded); scan != AsciiScan::notAscii) {
            return scan == AsciiScan::found;
        }
    }
    return containsQuery(m_folding.fold(text.toString()));
}

} // namespace quorvane
