/*
 * Finds which of a fixed set of ASCII strings occur in a text in one pass. The constructor files
 * each string's index under its first character; scan() looks up each text character there and
 * compares only those candidates. Bit i of a result stands for the i-th string, so a result has
 * meaning only with the set that made it.
 */
#include "store/SubstringSet.h"

namespace quorvane {

SubstringSet::SubstringSet(std::initializer_list<const char*> strings)
{
    Q_ASSERT(strings.size() <= maxSize);
    for (const char* s : strings) {
        const QByteArray string(s);
        Q_ASSERT(!string.isEmpty() && uchar(string.front()) < 128);
        // The index is taken before the append below, so it equals the string's position in
        // m_strings.
        m_byFirst[uchar(string.front())].append(int(m_strings.size()));
        m_strings.append(string);
    }
}

SubstringSet::Found SubstringSet::occurring(QStringView text) const
{
    return scan(text, false);
}

bool SubstringSet::anyIn(QStringView text) const
{
    return scan(text, true).any();
}

bool SubstringSet::has(const Found& found, const char* string) const
{
    const qsizetype index = m_strings.indexOf(QByteArray(string));
    Q_ASSERT(index >= 0);
    return index >= 0 && found.test(size_t(index));
}

namespace {

// An ASCII string at `pos` of the text, its first character already known
// to match.
bool occursAt(QStringView text, qsizetype pos, const QByteArray& string)
{
    if (text.size() - pos < string.size())
        return false;
    for (qsizetype k = 1; k < string.size(); ++k)
        if (text[pos + k].unicode() != char16_t(uchar(string[k])))
            return false;
    return true;
}

} // namespace

SubstringSet::Found SubstringSet::scan(QStringView text, bool stopAtFirst) const
{
    Found found;
    const size_t all = size_t(m_strings.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Keeps the lookup below within the table's 128 entries.
        if (c >= 128)
            continue;
        for (const int index : m_byFirst[c]) {
            if (found.test(size_t(index)))
                continue;
            if (occursAt(text, i, m_strings.at(index))) {
                found.set(size_t(index));
                // For the set "ab", "b" and the text "xabyy", both bits are set by position 2 and
                // the rest goes unread.
                if (stopAtFirst || found.count() == all)
                    return found;
            }
        }
    }
    return found;
}

} // namespace quorvane
