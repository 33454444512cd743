#include "store/ItemSearchForm.h"

#include "store/ClipboardItem.h"

#include <cstring>

namespace quorvane {

namespace {

const QString& emptyText()
{
    static const QString empty;
    return empty;
}

const QString& valueOrEmpty(const std::optional<QString>& field)
{
    return field ? *field : emptyText();
}

} // namespace

SearchFolding::SearchFolding(const QLocale& locale)
    : m_locale(locale)
{
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m_asciiPlain = m_locale.toLower(upper) == upper.toLower();
}

QString SearchFolding::fold(const QString& text) const
{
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

bool ItemSearchForm::isAscii(const QString& text)
{
    // Asked of every field at every keystroke: four characters at a time.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    quint64 bits = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        bits |= word;
    }
    for (; i < n; ++i)
        bits |= p[i];
    return (bits & 0xff80'ff80'ff80'ff80ULL) == 0;
}

const QString& ItemSearchForm::fieldText(const ClipboardItem& item, Field field)
{
    switch (field) {
    case Field::kind:
        if (item.isImage)
            return emptyText();
        return item.isFile ? valueOrEmpty(item.fileName) : item.preview;
    case Field::label:
        return valueOrEmpty(item.customLabel);
    case Field::windowTitle:
        return valueOrEmpty(item.sourceWindowTitle);
    case Field::contextBefore:
        return valueOrEmpty(item.sourceContextBefore);
    case Field::contextAfter:
        return valueOrEmpty(item.sourceContextAfter);
    }
    return emptyText();
}

std::shared_ptr<const ItemSearchForm> ItemSearchForm::make(const ClipboardItem& item, const SearchFolding& folding)
{
    std::shared_ptr<ItemSearchForm> form;
    for (int i = 0; i < fieldCount; ++i) {
        const QString& text = fieldText(item, Field(i));
        if (text.isEmpty() || (folding.foldsAsciiPlainly() && isAscii(text)))
            continue;
        if (!form) {
            form = std::make_shared<ItemSearchForm>();
            form->m_locale = folding.locale();
        }
        form->m_entries[size_t(i)] = {text, folding.fold(text)};
    }
    return form;
}

const QString* ItemSearchForm::folded(Field field, const QString& current) const
{
    const Entry& entry = m_entries[size_t(field)];
    // While the entry holds its source, that text cannot change in place:
    // the same characters at the same place are the same text.
    if (current.constData() != entry.source.constData() || current.size() != entry.source.size())
        return nullptr;
    return &entry.folded;
}

} // namespace quorvane
