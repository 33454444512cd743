/*
 * Keeps text in two words: a pointer to a Qt array block, or to characters no one owns, and a word
 * packing form, offset and size. Latin-1 text goes through takeBytes() and other strings through
 * adopt(); both rely on hold(), which adds a reference to the block, while release() drops it and
 * frees the block with the last one. part() and trimmed() can reuse a block by changing only the
 * packed word. Hashing and comparison go by characters, so a text in one form matches its equal in
 * the other.
 */
#include "store/ItemText.h"

#include <QByteArray>
#include <QDebug>
#include <cstring>
#include <ostream>

namespace quorvane {

quint64 orOfWords(const void* data, qsizetype bytes)
{
    const char* p = static_cast<const char*>(data);
    quint64 bits = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        // The data need not lie on an eight-byte boundary, so the word is copied out, not read
        // through a cast pointer.
        std::memcpy(&word, p + i, sizeof word);
        bits |= word;
    }
    for (int shift = 0; i < bytes; ++i, shift += 8)
        bits |= quint64(uchar(p[i])) << shift;
    return bits;
}

namespace {

// An empty text points here so that it differs from a null one, whose m_base is null. Its offset
// stays 0, so release() finds no owner and never touches this constant.
constexpr char emptyLatin1[] = "";

// A whole history passes through here as it loads.
bool fitsLatin1(QStringView text)
{
    // The mask keeps the high byte of each code unit: U+00E9 leaves 0 and fits, U+0416 leaves
    // 0x0400 and does not. Empty text gives 0, so it fits too.
    return (orOfWords(text.utf16(), text.size() * 2) & 0xff00'ff00'ff00'ff00ULL) == 0;
}

// Both forms are hashed as four UTF-16 code units to a word, so that a
// text hashes alike in either.
quint64 mixed(quint64 h, quint64 word)
{
    h ^= word;
    h *= 0x9e37'79b9'7f4a'7c15ULL;
    // A product's low bits depend only on the low bits of its factors; folding the high half down
    // lets every bit of the word reach them.
    return h ^ (h >> 32);
}

quint64 widened(quint32 fourBytes)
{
    // Spreads four bytes into four 16-bit units: "ABCD" loads as 0x44434241, becomes
    // 0x0000444300004241, then 0x0044004300420041, the word a little-endian load of the same
    // UTF-16 text gives.
    quint64 w = fourBytes;
    w = (w | (w << 16)) & 0x0000'ffff'0000'ffffULL;
    return (w | (w << 8)) & 0x00ff'00ff'00ff'00ffULL;
}

template <typename Unit, typename Load>
size_t hashUnits(const Unit* p, qsizetype n, size_t seed, Load loadFour)
{
    // The length goes in first because the tail is padded with zeros: "a" and "a" followed by
    // U+0000 both have the tail 0x61 and differ only here.
    quint64 h = mixed(quint64(seed) ^ 0x2545'f491'4f6c'dd1dULL, quint64(n));
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4)
        h = mixed(h, loadFour(p + i));
    quint64 tail = 0;
    for (int shift = 0; i < n; ++i, shift += 16)
        tail |= quint64(quint16(p[i])) << shift;
    return size_t(mixed(h, tail));
}

} // namespace

ItemText::ItemText(const QString& text)
{
    adopt(text);
}

ItemText::ItemText(QStringView text)
{
    if (text.isNull())
        return;
    if (fitsLatin1(text))
        takeBytes(text.toLatin1());
    else
        adopt(text.toString());
}

ItemText::ItemText(QLatin1StringView text)
{
    if (text.isNull())
        return;
    if (text.isEmpty()) {
        m_base = const_cast<char*>(emptyLatin1);
        return;
    }
    takeBytes(QByteArray(text.data(), text.size()));
}

bool ItemText::hold(QArrayData* owner, const void* characters, qsizetype size, bool utf16)
{
    if (!owner)
        return false;
    const qsizetype offset = static_cast<const char*>(characters) - reinterpret_cast<const char*>(owner);
    // Offset 0 is kept for characters without an owner, and a larger one than the 23 bits hold
    // would spill into the size.
    if (offset <= 0 || offset > largestOffset)
        return false;
    owner->ref();
    m_base = owner;
    m_bits = bitsFor(size, offset, utf16);
    return true;
}

void ItemText::takeBytes(QByteArray bytes)
{
    if (bytes.isEmpty()) {
        m_base = const_cast<char*>(emptyLatin1);
        return;
    }
    // hold() adds its own reference, so the block outlives `bytes`, which drops its own on return.
    if (hold(bytes.data_ptr().d_ptr(), bytes.constData(), bytes.size(), false))
        return;
    // A block made afresh has its characters right after its header.
    QByteArray fresh(bytes.constData(), bytes.size());
    // The call stays outside Q_ASSERT, whose argument is not evaluated in a release build.
    [[maybe_unused]] const bool held = hold(fresh.data_ptr().d_ptr(), fresh.constData(), fresh.size(), false);
    Q_ASSERT(held);
}

void ItemText::adopt(const QString& text)
{
    if (text.isNull())
        return;
    if (fitsLatin1(text)) {
        takeBytes(text.toLatin1());
        return;
    }
    // Characters this text does not own (a literal, raw data), or lying
    // far into their block, are copied.
    QString owned = text;
    if (!owned.data_ptr().isMutable()
        || !hold(owned.data_ptr().d_ptr(), owned.constData(), owned.size(), true)) {
        owned = QString(text.constData(), text.size());
        [[maybe_unused]] const bool held = hold(owned.data_ptr().d_ptr(), owned.constData(), owned.size(), true);
        Q_ASSERT(held);
    }
}

ItemText ItemText::sharing(const QString& text)
{
    ItemText shared;
    if (text.isNull())
        return shared;
    QString copy = text;
    if (QArrayData* owner = copy.data_ptr().d_ptr()) {
        if (shared.hold(owner, copy.constData(), copy.size(), true))
            return shared;
        copy = QString(text.constData(), text.size());
        [[maybe_unused]] const bool held = shared.hold(copy.data_ptr().d_ptr(), copy.constData(), copy.size(), true);
        Q_ASSERT(held);
        return shared;
    }
    // With no owner to count, only the pointer is kept, so these characters must outlive the text
    // and its copies.
    shared.m_base = const_cast<QChar*>(copy.constData());
    shared.m_bits = bitsFor(copy.size(), 0, true);
    return shared;
}

ItemText ItemText::inBlock(QByteArray block, qsizetype from, qsizetype length)
{
    Q_ASSERT(from >= 0 && length >= 0 && from + length <= block.size());
    if (length == 0)
        return ItemText(QLatin1StringView(emptyLatin1, qsizetype(0)));
    ItemText text;
    // However short the text, its reference keeps the whole block alive. Where the offset is too
    // large to record, the characters are copied instead.
    if (!text.hold(block.data_ptr().d_ptr(), block.constData() + from, length, false))
        return ItemText(QLatin1StringView(block.constData() + from, length));
    return text;
}

ItemText::ItemText(const ItemText& other) noexcept
    : m_base(other.m_base)
    , m_bits(other.m_bits)
{
    if (QArrayData* d = owner())
        d->ref();
}

ItemText::ItemText(ItemText&& other) noexcept
    : m_base(std::exchange(other.m_base, nullptr))
    , m_bits(std::exchange(other.m_bits, 0))
{
}

ItemText& ItemText::operator=(const ItemText& other) noexcept
{
    // The new reference is taken before the old one is dropped, so assigning a text to itself is
    // harmless; the old characters go when `copy` ends.
    ItemText copy(other);
    return *this = std::move(copy);
}

ItemText& ItemText::operator=(ItemText&& other) noexcept
{
    // The former characters pass to `other`, which releases them when it is destroyed or assigned
    // anew.
    std::swap(m_base, other.m_base);
    std::swap(m_bits, other.m_bits);
    return *this;
}

ItemText::~ItemText()
{
    release();
}

void ItemText::release() noexcept
{
    QArrayData* d = owner();
    // deref() gives false when the last reference goes. The form must be read before m_bits is
    // cleared, as it picks the element type the block is freed as.
    if (d && !d->deref()) {
        if (isLatin1())
            QTypedArrayData<char>::deallocate(d);
        else
            QTypedArrayData<char16_t>::deallocate(d);
    }
    m_base = nullptr;
    m_bits = 0;
}

QAnyStringView ItemText::view() const
{
    if (isLatin1())
        return QAnyStringView(latin1View());
    return QAnyStringView(utf16View());
}

QString ItemText::toString() const
{
    if (isNull())
        return {};
    if (isLatin1())
        return QString::fromLatin1(chars(), size());
    QArrayData* d = owner();
    // The QString built below takes over one reference without adding it; without this step its
    // destructor would drop the one this text holds.
    if (d)
        d->ref();
    return QString(QString::DataPointer(static_cast<QTypedArrayData<char16_t>*>(d),
                                        reinterpret_cast<char16_t*>(const_cast<char*>(chars())), size()));
}

ItemText ItemText::part(qsizetype from, qsizetype length) const
{
    Q_ASSERT(from >= 0 && length >= 0 && from + length <= size());
    if (from == 0 && length == size())
        return *this;
    if (length == 0)
        return ItemText(QLatin1StringView(emptyLatin1, qsizetype(0)));
    // A part much shorter than its text is copied (see above).
    // So is a part too far into its block to be told.
    constexpr qsizetype sharedFromFraction = 4;
    const qsizetype partOffset = offset() + from * (isLatin1() ? 1 : 2);
    // With 100 characters, a part of 25 is shared (25 * 4 is not below 100) and one of 24 is
    // copied. A copied UTF-16 part goes through the constructor, so it becomes Latin-1 if its
    // characters fit.
    if (!ownsStorage() || length * sharedFromFraction < size() || partOffset > largestOffset)
        return visit([&](auto text) { return ItemText(text.sliced(from, length)); });
    ItemText shared(*this);
    // m_base still points to the start of the block, so the reference the copy took is released
    // correctly; only offset and size move.
    shared.m_bits = bitsFor(length, partOffset, !isLatin1());
    return shared;
}

ItemText ItemText::trimmed() const
{
    // Code unit by code unit as QString::trimmed() does, which takes
    // U+0085 and U+00A0 for white space too.
    const qsizetype n = size();
    const auto unit = [&](qsizetype i) {
        return isLatin1() ? char16_t(uchar(chars()[i])) : reinterpret_cast<const char16_t*>(chars())[i];
    };
    qsizetype from = 0;
    while (from < n && QChar::isSpace(unit(from)))
        ++from;
    qsizetype to = n;
    // Stopping at `from` keeps the length from going negative: a text of white space alone ends
    // with both at n and gives an empty part.
    while (to > from && QChar::isSpace(unit(to - 1)))
        --to;
    return isNull() ? ItemText() : part(from, to - from);
}

size_t ItemText::hash(QStringView text, size_t seed)
{
    return hashUnits(text.utf16(), text.size(), seed, [](const char16_t* p) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        return word;
    });
}

size_t ItemText::hash(QLatin1StringView text, size_t seed)
{
    return hashUnits(reinterpret_cast<const uchar*>(text.data()), text.size(), seed, [](const uchar* p) {
        quint32 bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        return widened(bytes);
    });
}

size_t ItemText::hash(size_t seed) const
{
    return visit([seed](auto text) { return hash(text, seed); });
}

bool operator==(const ItemText& a, const ItemText& b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() == 0)
        return true; // null or empty, as QString compares them
    // Equal forms can be compared as bytes. A shared part of a UTF-16 text may hold only Latin-1
    // characters, so differing forms can still be equal and are compared by character below.
    if (a.isLatin1() == b.isLatin1()) {
        if (a.chars() == b.chars())
            return true;
        return std::memcmp(a.chars(), b.chars(), size_t(a.size()) * (a.isLatin1() ? 1 : 2)) == 0;
    }
    return QAnyStringView::equal(a.view(), b.view());
}

QDebug operator<<(QDebug debug, const ItemText& text)
{
    return debug << text.toString();
}

void PrintTo(const ItemText& text, std::ostream* out)
{
    *out << (text.isLatin1() ? "latin1 " : "utf16 ");
    if (text.isNull())
        *out << "null";
    else
        *out << '"' << text.toString().toStdString() << '"';
}

} // namespace quorvane
