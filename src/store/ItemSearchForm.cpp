#include "store/ItemSearchForm.h"

#include "store/ClipboardItem.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <atomic>
#include <cstring>

namespace quorvane {

namespace {

const QString& emptyText()
{
    static const QString empty;
    return empty;
}

const QString& valueOrEmpty(const OptionalText& field)
{
    return field ? *field : emptyText();
}

const QString& valueOrEmpty(const HeapOptional<QString>& field)
{
    return field ? *field : emptyText();
}

} // namespace

int SearchFolding::languageOf(const QLocale& locale)
{
    // Every language seen gets the next number; a program meets one or
    // two, so a short list looked through under a lock is enough (items
    // may be folded while the history loads on another thread).
    static QMutex mutex;
    static QList<QLocale> seen;
    const QMutexLocker lock(&mutex);
    const qsizetype found = seen.indexOf(locale);
    if (found >= 0)
        return int(found);
    seen.append(locale);
    return int(seen.size() - 1);
}

SearchFolding::SearchFolding(const QLocale& locale)
    : m_locale(locale)
    , m_language(languageOf(locale))
{
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m_asciiPlain = m_locale.toLower(upper) == upper.toLower();
}

namespace {

std::atomic<quint64> s_foldedUnits{0};

} // namespace

quint64 SearchFolding::foldedUnits() { return s_foldedUnits.load(std::memory_order_relaxed); }

QString SearchFolding::fold(const QString& text) const
{
    s_foldedUnits.fetch_add(quint64(text.size()), std::memory_order_relaxed);
    if (m_asciiPlain && ItemSearchForm::isAscii(text))
        return text.toLower(); // shares `text` when it is lower case already
    const QString lowered = m_locale.toLower(text);
    // The same one-letter folding that a case-insensitive comparison
    // applies to each letter, a pair of surrogates taken as one letter.
    QString out;
    const qsizetype n = lowered.size();
    const QChar* in = lowered.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t code = in[i].unicode();
        const bool pair = QChar::isHighSurrogate(code) && i + 1 < n && in[i + 1].isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(in[i], in[i + 1]);
        const char32_t folded = QChar::toCaseFolded(code);
        if (folded != code && out.isNull()) {
            out.reserve(n);
            out.append(in, i);
        }
        if (!out.isNull()) {
            if (QChar::requiresSurrogates(folded)) {
                out.append(QChar(QChar::highSurrogate(folded)));
                out.append(QChar(QChar::lowSurrogate(folded)));
            } else {
                out.append(QChar(char16_t(folded)));
            }
        }
        if (pair)
            ++i;
    }
    return out.isNull() ? lowered : out;
}

namespace {

// Which text a field holds: where its characters are, and how many.
struct TextIdentity {
    const void* data = nullptr;
    qsizetype size = 0;
    bool latin1 = false;
    friend bool operator==(const TextIdentity&, const TextIdentity&) = default;
};

struct FormKey {
    std::array<TextIdentity, ItemSearchForm::fieldCount> fields;
    friend bool operator==(const FormKey&, const FormKey&) = default;
};

size_t qHash(const FormKey& key, size_t seed = 0)
{
    for (const TextIdentity& field : key.fields)
        seed = qHashMulti(seed, quintptr(field.data), field.size, field.latin1);
    return seed;
}

// The forms made lately, by the texts they were made from. Only weak
// references: a form goes with the last item holding it.
class FormCache {
public:
    std::shared_ptr<const ItemSearchForm> find(const FormKey& key, int language)
    {
        if (language != m_language) {
            m_forms.clear();
            m_language = language;
            return nullptr;
        }
        const auto found = m_forms.constFind(key);
        return found == m_forms.cend() ? nullptr : found->lock();
    }

    void keep(const FormKey& key, const std::shared_ptr<const ItemSearchForm>& form)
    {
        if (m_forms.size() >= limit)
            m_forms.removeIf([](const auto& entry) { return entry.value().expired(); });
        if (m_forms.size() >= limit)
            m_forms.clear();
        m_forms.insert(key, form);
    }

private:
    static constexpr qsizetype limit = 256;
    int m_language = -1;
    QHash<FormKey, std::weak_ptr<const ItemSearchForm>> m_forms;
};

} // namespace

bool ItemSearchForm::isAscii(const QString& text)
{
    return isAscii(TextView(text));
}

bool ItemSearchForm::isAscii(TextView text)
{
    // Asked of every field at every keystroke: a word at a time.
    const quint64 bits = orOfWords(text.data(), text.size() * (text.isLatin1() ? 1 : 2));
    // Of UTF-16, every odd byte is a high byte: all of its bits count.
    const quint64 nonAscii = text.isLatin1() ? 0x8080'8080'8080'8080ULL : 0xff80'ff80'ff80'ff80ULL;
    return (bits & nonAscii) == 0;
}

TextView ItemSearchForm::fieldText(const ClipboardItem& item, Field field)
{
    switch (field) {
    case Field::kind:
        if (item.isImage)
            return emptyText();
        if (item.isFile)
            return valueOrEmpty(item.fileName());
        return item.preview.textView();
    case Field::label:
        return valueOrEmpty(item.customLabel());
    case Field::windowTitle:
        return valueOrEmpty(item.sourceWindowTitle);
    case Field::contextBefore:
        return valueOrEmpty(item.sourceContextBefore());
    case Field::contextAfter:
        return valueOrEmpty(item.sourceContextAfter());
    }
    return emptyText();
}

std::shared_ptr<const ItemSearchForm> ItemSearchForm::make(const ClipboardItem& item, const SearchFolding& folding)
{
    std::array<std::optional<TextView>, fieldCount> needed{};
    bool any = false;
    for (int i = 0; i < fieldCount; ++i) {
        const TextView text = fieldText(item, Field(i));
        if (text.isEmpty() || (folding.foldsAsciiPlainly() && isAscii(text)))
            continue;
        needed[size_t(i)] = text;
        any = true;
    }
    if (!any)
        return nullptr;

    // Items restored together share their window titles' very texts; a
    // form made from the same texts serves them all, held once. A form
    // still alive keeps its texts alive, so their addresses cannot have
    // been reused by other texts.
    thread_local FormCache cache;
    FormKey key{};
    for (size_t i = 0; i < needed.size(); ++i)
        key.fields[i] = needed[i] ? TextIdentity{needed[i]->data(), needed[i]->size(), needed[i]->isLatin1()}
                                  : TextIdentity{};
    if (auto shared = cache.find(key, folding.language()))
        return shared;

    auto form = std::make_shared<ItemSearchForm>();
    form->m_language = folding.language();
    for (size_t i = 0; i < needed.size(); ++i) {
        if (needed[i]) {
            const ItemText source = fieldSource(item, Field(i));
            form->m_entries[i] = {source, folding.fold(source.toString())};
        }
    }
    cache.keep(key, form);
    return form;
}

const QString* ItemSearchForm::folded(Field field, TextView current) const
{
    const Entry& entry = m_entries[size_t(field)];
    // While the entry holds its source, that text cannot change in place:
    // the same characters at the same place are the same text.
    if (entry.source.isNull() || !current.isSameText(entry.source.textView()))
        return nullptr;
    return &entry.folded;
}

ItemText ItemSearchForm::fieldSource(const ClipboardItem& item, Field field)
{
    switch (field) {
    case Field::kind:
        if (item.isImage)
            return {};
        return item.isFile ? ItemText::sharing(valueOrEmpty(item.fileName())) : item.preview;
    case Field::label:
        return ItemText::sharing(valueOrEmpty(item.customLabel()));
    case Field::windowTitle:
        return ItemText::sharing(valueOrEmpty(item.sourceWindowTitle));
    case Field::contextBefore:
        return ItemText::sharing(valueOrEmpty(item.sourceContextBefore()));
    case Field::contextAfter:
        return ItemText::sharing(valueOrEmpty(item.sourceContextAfter()));
    }
    return {};
}

} // namespace quorvane
