#pragma once

#include <QLocale>
#include <QString>
#include <array>

#include "store/ItemText.h"
#include <memory>

namespace quorvane {

struct ClipboardItem;

// Text in the form the picker's search compares: lowered by the rules of a
// language (Turkish pairs I with dotless ı), then case-folded one letter at
// a time, so that two texts differing only in case fold alike and "contains,
// ignoring case" becomes a plain "contains" of folded forms. A letter whose
// full folding is longer (ß) keeps its one-letter folding, as a
// case-insensitive comparison does.
class SearchFolding {
public:
    explicit SearchFolding(const QLocale& locale = QLocale());

    QString fold(const QString& text) const;
    const QLocale& locale() const { return m_locale; }
    // A small number standing for the language, the same for equal
    // locales: the search asks every item whether its form was folded in
    // its own language, and numbers compare far quicker than locales.
    int language() const { return m_language; }
    // Plain ASCII text folds to its ASCII lower case in this language, so
    // it can be searched as it is, without a folded copy.
    bool foldsAsciiPlainly() const { return m_asciiPlain; }

    // The code units folded so far, on every thread: a long text folded
    // again shows here.
    static quint64 foldedUnits();

private:
    static int languageOf(const QLocale& locale);

    QLocale m_locale;
    int m_language = 0;
    // The language lowers A-Z to a-z, so plain ASCII text needs no more.
    bool m_asciiPlain = false;
};

// The fields of one item that the search reads, each folded once. Plain
// ASCII fields are left out where the language folds them plainly: they
// are searched as they are, so most items need no form at all. Each folded
// text is kept beside the text it was folded from (a shared copy, no extra
// memory), so a field set anew later is recognised as such.
class ItemSearchForm {
public:
    // The kind field is a text's preview or a file's name (an image has none).
    enum class Field { kind, label, windowTitle, contextBefore, contextAfter };
    static constexpr int fieldCount = 5;

    // Null when no field needs a folded copy.
    static std::shared_ptr<const ItemSearchForm> make(const ClipboardItem& item, const SearchFolding& folding);
    static bool isAscii(const QString& text);
    static bool isAscii(TextView text);

    // What the item holds in `field` now, where it holds it; an absent one
    // is empty.
    static TextView fieldText(const ClipboardItem& item, Field field);

    // The language it was folded in, as SearchFolding::language() names it.
    int language() const { return m_language; }
    // The folded form of `current`, when it is the very text folded here;
    // null when the field has been set anew since.
    const QString* folded(Field field, TextView current) const;

private:
    // The field's text itself, shared: what keeps its place from being
    // taken by another text while the form lives.
    static ItemText fieldSource(const ClipboardItem& item, Field field);

    struct Entry {
        ItemText source;
        QString folded;
    };
    int m_language = 0;
    std::array<Entry, fieldCount> m_entries;
};

} // namespace quorvane
