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
        std::memcpy(&word, p + i, sizeof word);
        bits |= word;
    }
    for (int shift = 0; i < bytes; ++i, shift += 8)
        bits |= quint64(uchar(p[i])) << shift;
    return bits;
}

namespace {

constexpr char emptyLatin1[] = "";

// A whole history passes through here as it loads.
bool fitsLatin1(QStringView text)
{
    return (orOfWords(text.utf16(), text.size() * 2) & 0xff00'ff00'ff00'ff00ULL) == 0;
}

// Both forms are hashed as four UTF-16 code units to a word, so that a
// text hashes alike in either.
quint64 mixed(quint64 h, quint64 word)
{
    h ^= word;
    h *= 0x9e37'79b9'7f4a'7c15ULL;
    return h ^ (h >> 32);
}

quint64 widened(quint32 fourBytes)
{
    quint64 w = fourBytes;
    w = (w | (w << 16)) & 0x0000'ffff'0000'ffffULL;
    return (w | (w << 8)) & 0x00ff'00ff'00ff'00ffULL;
}

template <typename Unit, typename Load>
size_t hashUnits(const Unit* p, qsizetype n, size_t seed, Load loadFour)
{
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
        m_ptr = emptyLatin1;
        return;
    }
    takeBytes(QByteArray(text.data(), text.size()));
}

void ItemText::takeBytes(QByteArray bytes)
{
    if (bytes.isEmpty()) {
        m_ptr = emptyLatin1;
        return;
    }
    m_d = bytes.data_ptr().d_ptr();
    m_d->ref();
    m_ptr = bytes.constData();
    m_sizeAndForm = bytes.size() << 1;
}

void ItemText::adopt(const QString& text)
{
    if (text.isNull())
        return;
    if (fitsLatin1(text)) {
        takeBytes(text.toLatin1());
        return;
    }
    // Characters this text does not own (a literal, raw data) are copied.
    QString owned = text;
    if (!owned.data_ptr().isMutable())
        owned = QString(text.constData(), text.size());
    m_d = owned.data_ptr().d_ptr();
    m_d->ref();
    m_ptr = owned.constData();
    m_sizeAndForm = (owned.size() << 1) | 1;
}

ItemText ItemText::sharing(const QString& text)
{
    ItemText shared;
    if (text.isNull())
        return shared;
    QString copy = text;
    shared.m_d = copy.data_ptr().d_ptr();
    if (shared.m_d)
        shared.m_d->ref();
    shared.m_ptr = copy.constData();
    shared.m_sizeAndForm = (copy.size() << 1) | 1;
    return shared;
}

ItemText ItemText::inBlock(QByteArray block, qsizetype from, qsizetype length)
{
    Q_ASSERT(from >= 0 && length >= 0 && from + length <= block.size());
    ItemText text;
    if (length == 0) {
        text.m_ptr = emptyLatin1;
        return text;
    }
    text.m_d = block.data_ptr().d_ptr();
    Q_ASSERT(text.m_d);
    text.m_d->ref();
    text.m_ptr = block.constData() + from;
    text.m_sizeAndForm = length << 1;
    return text;
}

ItemText::ItemText(const ItemText& other) noexcept
    : m_d(other.m_d)
    , m_ptr(other.m_ptr)
    , m_sizeAndForm(other.m_sizeAndForm)
{
    if (m_d)
        m_d->ref();
}

ItemText::ItemText(ItemText&& other) noexcept
    : m_d(std::exchange(other.m_d, nullptr))
    , m_ptr(std::exchange(other.m_ptr, nullptr))
    , m_sizeAndForm(std::exchange(other.m_sizeAndForm, 0))
{
}

ItemText& ItemText::operator=(const ItemText& other) noexcept
{
    ItemText copy(other);
    return *this = std::move(copy);
}

ItemText& ItemText::operator=(ItemText&& other) noexcept
{
    std::swap(m_d, other.m_d);
    std::swap(m_ptr, other.m_ptr);
    std::swap(m_sizeAndForm, other.m_sizeAndForm);
    return *this;
}

ItemText::~ItemText()
{
    release();
}

void ItemText::release() noexcept
{
    if (m_d && !m_d->deref()) {
        if (isLatin1())
            QTypedArrayData<char>::deallocate(m_d);
        else
            QTypedArrayData<char16_t>::deallocate(m_d);
    }
    m_d = nullptr;
    m_ptr = nullptr;
    m_sizeAndForm = 0;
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
        return QString::fromLatin1(static_cast<const char*>(m_ptr), size());
    if (m_d)
        m_d->ref();
    return QString(QString::DataPointer(static_cast<QTypedArrayData<char16_t>*>(m_d),
                                        static_cast<char16_t*>(const_cast<void*>(m_ptr)), size()));
}

ItemText ItemText::part(qsizetype from, qsizetype length) const
{
    Q_ASSERT(from >= 0 && length >= 0 && from + length <= size());
    if (from == 0 && length == size())
        return *this;
    if (length == 0)
        return ItemText(QLatin1StringView(emptyLatin1, qsizetype(0)));
    // A part much shorter than its text is copied (see above).
    constexpr qsizetype sharedFromFraction = 4;
    if (!m_d || length * sharedFromFraction < size())
        return visit([&](auto text) { return ItemText(text.sliced(from, length)); });
    ItemText shared(*this);
    shared.m_ptr = static_cast<const char*>(m_ptr) + from * (isLatin1() ? 1 : 2);
    shared.m_sizeAndForm = (length << 1) | (m_sizeAndForm & 1);
    return shared;
}

ItemText ItemText::trimmed() const
{
    // Code unit by code unit as QString::trimmed() does, which takes
    // U+0085 and U+00A0 for white space too.
    const qsizetype n = size();
    const auto unit = [&](qsizetype i) {
        return isLatin1() ? char16_t(uchar(static_cast<const char*>(m_ptr)[i]))
                          : static_cast<const char16_t*>(m_ptr)[i];
    };
    qsizetype from = 0;
    while (from < n && QChar::isSpace(unit(from)))
        ++from;
    qsizetype to = n;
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
    if (a.m_ptr == b.m_ptr && a.m_sizeAndForm == b.m_sizeAndForm)
        return true;
    if (a.size() != b.size())
        return false;
    if (a.size() == 0)
        return true; // null or empty, as QString compares them
    if (a.isLatin1() == b.isLatin1())
        return std::memcmp(a.m_ptr, b.m_ptr, size_t(a.size()) * (a.isLatin1() ? 1 : 2)) == 0;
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
