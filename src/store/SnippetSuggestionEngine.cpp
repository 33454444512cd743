#include "store/SnippetSuggestionEngine.h"

#include "platform/UserDefaults.h"
#include "store/ClipboardItem.h"
#include "store/PerceivedText.h"
#include "store/SharedText.h"

#include <QCryptographicHash>

#include <atomic>

namespace quorvane {

namespace SnippetSuggestionEngine {

namespace {

// A reuse must stretch over more than a day before it counts.
constexpr qint64 kMinimumSpanSeconds = 86400;
constexpr int kMinimumLength = 12;
constexpr int kReusesWithoutPin = 3;

std::atomic<quint64> s_wholeTextWorks{0};

} // namespace

quint64 wholeTextWorks() { return s_wholeTextWorks.load(std::memory_order_relaxed); }

QString normalizedKey(const QString& text)
{
    // The history index keeps a key for every text: held as a part of the
    // canonical text (itself the text, mostly), it costs no copy.
    s_wholeTextWorks.fetch_add(1, std::memory_order_relaxed);
    const QString canonical = text.normalized(QString::NormalizationForm_C);
    const QStringView whole(canonical.constData(), canonical.size()); // a null text too has an address here
    const QStringView key = keyPart(whole);
    return sharedPart(canonical, key.data() - whole.data(), key.size());
}

namespace {

// White space as QString::trimmed() takes it, U+0085 and U+00A0 too, for
// both forms alike.
template <typename View>
View trimmedText(View text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && QChar::isSpace(QChar(text[from]).unicode()))
        ++from;
    while (to > from && QChar::isSpace(QChar(text[to - 1]).unicode()))
        --to;
    return text.sliced(from, to - from);
}

template <typename View>
View keyPartOf(View canonical)
{
    View key = trimmedText(canonical);
    static const QString marks = QStringLiteral(".!?,;:");
    if (!key.isEmpty() && marks.contains(QChar(key.back())))
        key = trimmedText(key.chopped(1));
    return key;
}

} // namespace

QStringView keyPart(QStringView canonical) { return keyPartOf(canonical); }

QLatin1StringView keyPart(QLatin1StringView canonical) { return keyPartOf(canonical); }

QString hash(const QString& text) { return hashOfKey(normalizedKey(text)); }

QString hashOfKey(const QString& key)
{
    s_wholeTextWorks.fetch_add(1, std::memory_order_relaxed);
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool qualifies(const ClipboardItem& item, const std::function<bool()>& isAlreadySnippet,
               const std::function<bool()>& isPinned, const std::function<bool()>& isDismissed)
{
    if (item.isImage || item.isFile || item.suggestUseCount < 1)
        return false;
    if (!item.suggestFirstUseAt() || !item.suggestLastUseAt())
        return false;
    if (item.suggestFirstUseAt()->secsTo(*item.suggestLastUseAt()) <= kMinimumSpanSeconds)
        return false;
    // Asked for every row the picker shows: only as much of the text is
    // looked at as the length rule needs.
    const QString start = item.content.visit([](auto text) {
        return trimmedText(text).left((kMinimumLength + 1) * PerceivedText::maxUnitsPerCharacter).toString();
    });
    if (!PerceivedText::longerThan(start, kMinimumLength - 1))
        return false;
    if (item.suggestUseCount < kReusesWithoutPin && !isPinned())
        return false;
    if (isAlreadySnippet())
        return false;
    return !isDismissed();
}

} // namespace SnippetSuggestionEngine

DismissedSuggestions::DismissedSuggestions(UserDefaults& defaults)
    : m_defaults(defaults)
{
}

bool DismissedSuggestions::contains(const QString& hash) const
{
    if (!m_cache) {
        const QStringList stored = m_defaults.stringListValue(key).value_or(QStringList());
        m_cache = QSet<QString>(stored.begin(), stored.end());
    }
    return m_cache->contains(hash);
}

void DismissedSuggestions::dismiss(const QString& content)
{
    QStringList stored = m_defaults.stringListValue(key).value_or(QStringList());
    const QString digest = SnippetSuggestionEngine::hash(content);
    if (stored.contains(digest))
        return;
    stored.append(digest);
    while (stored.size() > capacity)
        stored.removeFirst();
    m_defaults.set(key, stored);
    m_cache = QSet<QString>(stored.begin(), stored.end());
}

} // namespace quorvane
