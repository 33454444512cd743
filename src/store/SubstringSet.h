#pragma once

#include <QByteArrayList>
#include <QStringView>

#include <array>
#include <bitset>
#include <initializer_list>

namespace quorvane {

// A fixed set of short ASCII strings, searched for in a text all at once:
// one pass over the text instead of one per string, since the detectors
// test dozens of them against every copied text, however long.
class SubstringSet {
public:
    static constexpr int maxSize = 64;
    using Found = std::bitset<maxSize>;

    SubstringSet(std::initializer_list<const char*> strings);

    // Which of the strings occur in the text (bit i for the i-th string).
    Found occurring(QStringView text) const;
    // True when at least one occurs; stops at the first.
    bool anyIn(QStringView text) const;

    // Whether `string`, one of the set, is among `found`.
    bool has(const Found& found, const char* string) const;

private:
    Found scan(QStringView text, bool stopAtFirst) const;

    QByteArrayList m_strings;
    // The strings by their first character.
    std::array<QList<int>, 128> m_byFirst;
};

} // namespace quorvane
