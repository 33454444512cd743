#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <iosfwd>

class QDebug;

namespace quorvane {

// Every bit set in any of the `bytes` bytes at `data`, gathered eight bytes
// to a word as a little-endian load puts them (the tail at the low end):
// one pass that tells whether any byte or code unit has a high bit.
quint64 orOfWords(const void* data, qsizetype bytes);

// The characters of an ItemText or a QString where they are held, in
// either form, not owned: for the readers that run over many items.
class TextView {
public:
    TextView() noexcept = default;
    TextView(const QString& text) noexcept // NOLINT: any string field is read through it
        : TextView(QStringView(text))
    {
    }
    TextView(QStringView text) noexcept
        : m_data(text.data())
        , m_sizeAndForm((text.size() << 1) | 1)
    {
    }
    TextView(QLatin1StringView text) noexcept
        : m_data(text.data())
        , m_sizeAndForm(text.size() << 1)
    {
    }

    const void* data() const { return m_data; }
    qsizetype size() const { return m_sizeAndForm >> 1; }
    bool isEmpty() const { return size() == 0; }
    bool isLatin1() const { return !(m_sizeAndForm & 1); }
    QLatin1StringView latin1View() const { return {static_cast<const char*>(m_data), size()}; }
    QStringView utf16View() const { return {static_cast<const char16_t*>(m_data), size()}; }
    // f(QLatin1StringView) or f(QStringView), by the form.
    template <typename F>
    decltype(auto) visit(F&& f) const
    {
        return isLatin1() ? f(latin1View()) : f(utf16View());
    }
    QString toString() const { return visit([](auto text) { return text.toString(); }); }

    // The same characters at the same place, in the same form.
    bool isSameText(const TextView& other) const
    {
        return m_data == other.m_data && m_sizeAndForm == other.m_sizeAndForm;
    }

private:
    const void* m_data = nullptr;
    qsizetype m_sizeAndForm = 0;
};

// A text as a history holds it: one byte a character when every character
// fits in Latin-1 (most copies), else UTF-16 as QString holds it. Copies
// share the characters, as QString's do, and the object takes two words
// (a QString three): a history holds a text and its preview in every item.
//
// A text made from a QString takes the Latin-1 form exactly when every
// code unit is below 256. A part (part(), trimmed()) keeps the form of its
// text, so equality and hashing never depend on the form: they compare
// characters.
//
// The readers that run over a whole history (search, index, rows) use the
// views; toString() costs nothing for the UTF-16 form but decodes the
// Latin-1 one.
class ItemText {
public:
    ItemText() noexcept = default;
    ItemText(const QString& text); // NOLINT: a text is stored wherever a QString was
    ItemText(QStringView text);
    ItemText(QLatin1StringView text);
    ItemText(const ItemText& other) noexcept;
    ItemText(ItemText&& other) noexcept;
    ItemText& operator=(const ItemText& other) noexcept;
    ItemText& operator=(ItemText&& other) noexcept;
    ~ItemText();

    // The same characters in the UTF-16 form, sharing `text`'s storage
    // whatever they are: for holding on to a string while it is in use.
    static ItemText sharing(const QString& text);
    // The `length` Latin-1 characters from `from` on in `block`, sharing
    // it with every other text made of it: the block must never change
    // where a text lies.
    static ItemText inBlock(QByteArray block, qsizetype from, qsizetype length);

    bool isNull() const { return !m_base; }
    bool isEmpty() const { return size() == 0; }
    qsizetype size() const { return qsizetype(m_bits >> sizeShift); }
    bool isLatin1() const { return !(m_bits & utf16Bit); }

    QLatin1StringView latin1View() const { return {chars(), size()}; }
    QStringView utf16View() const { return {reinterpret_cast<const char16_t*>(chars()), size()}; }
    QAnyStringView view() const;
    TextView textView() const
    {
        return isLatin1() ? TextView(latin1View()) : TextView(utf16View());
    }
    // f(QLatin1StringView) or f(QStringView), by the form.
    template <typename F>
    decltype(auto) visit(F&& f) const
    {
        return isLatin1() ? f(latin1View()) : f(utf16View());
    }
    // Where the characters are: copies of one text share it.
    const void* data() const { return chars(); }
    // Whether the characters are held by their owner and copies of it
    // (not a literal's); then no other text can take their place while
    // this one lives.
    bool ownsStorage() const { return offset() != 0; }
    // Whether this is the last holder of its characters.
    bool isDetached() const { return owner() && !owner()->isShared(); }

    QString toString() const;

    // `length` characters from `from` on, sharing this text's storage
    // unless they are much shorter than it (then copied, so that a part
    // kept on its own never holds on to much more than itself).
    ItemText part(qsizetype from, qsizetype length) const;
    ItemText left(qsizetype length) const { return part(0, qMin(length, size())); }
    // Without the white space at both ends, as QString::trimmed() cuts it.
    ItemText trimmed() const;

    // A hash of the characters, the same for both forms.
    static size_t hash(QStringView text, size_t seed);
    static size_t hash(QLatin1StringView text, size_t seed);
    size_t hash(size_t seed) const;

    friend bool operator==(const ItemText& a, const ItemText& b);
    friend bool operator==(const ItemText& a, const QString& b) { return a == QStringView(b); }
    friend bool operator==(const ItemText& a, QStringView b) { return QAnyStringView::equal(a.view(), b); }
    friend bool operator==(const ItemText& a, QLatin1StringView b) { return QAnyStringView::equal(a.view(), b); }

private:
    // m_bits: bit 0 set for UTF-16, the next 23 the offset in bytes of the
    // characters in their owner's block, the top 40 the size. Owners put
    // their characters after a header, so an offset of 0 tells characters
    // no one owns (a literal's).
    static constexpr quint64 utf16Bit = 1;
    static constexpr int offsetShift = 1;
    static constexpr qsizetype largestOffset = (qsizetype(1) << 23) - 1;
    static constexpr int sizeShift = 24;
    static quint64 bitsFor(qsizetype size, qsizetype offset, bool utf16)
    {
        return (quint64(size) << sizeShift) | (quint64(offset) << offsetShift) | (utf16 ? utf16Bit : 0);
    }

    qsizetype offset() const { return qsizetype(m_bits >> offsetShift) & largestOffset; }
    const char* chars() const { return static_cast<const char*>(m_base) + offset(); }
    QArrayData* owner() const { return offset() ? static_cast<QArrayData*>(m_base) : nullptr; }

    void release() noexcept;
    void adopt(const QString& text);
    void takeBytes(QByteArray bytes); // Latin-1 characters, never shared
    // Holds the `size` characters at `characters` in `owner`'s block,
    // taking a reference; false, holding nothing, when they lie too far
    // into it to be told.
    bool hold(QArrayData* owner, const void* characters, qsizetype size, bool utf16);

    // The owner of the characters, or the characters themselves when no
    // one owns them; null for a null text.
    void* m_base = nullptr;
    quint64 m_bits = 0;
};
static_assert(sizeof(ItemText) == 2 * sizeof(void*));

inline size_t qHash(const ItemText& text, size_t seed = 0) { return text.hash(seed); }

// For test failure messages and logs.
void PrintTo(const ItemText& text, std::ostream* out);
QDebug operator<<(QDebug debug, const ItemText& text);

} // namespace quorvane
