#pragma once

#include "store/ClipboardItem.h"
#include "store/ItemSearchForm.h"

#include <QLocale>
#include <QString>
#include <QStringMatcher>
#include <optional>

namespace quorvane {

// The picker's one search query, used exactly as typed: not trimmed, so a
// query of blanks filters on blanks. A field matches when it contains the
// query, ignoring case by the rules of the user's language (in Turkish,
// "I" is the capital of dotless "ı", not of "i").
class PickerSearch {
public:
    explicit PickerSearch(const QString& query = {}, const QLocale& locale = QLocale());

    bool isEmpty() const { return m_query.isEmpty(); }
    const QString& query() const { return m_query; }
    const QLocale& locale() const { return m_folding.locale(); }
    // The query as the fields are compared with it, and the language it
    // was folded in (see SearchFolding::language).
    const QString& foldedQuery() const { return m_folded; }
    int language() const { return m_folding.language(); }
    const SearchFolding& folding() const { return m_folding; }

    bool matches(const QString& field) const;
    // The same with the field's folded form at hand: `folded`, folded in
    // this search's language; or, when null, none made yet (the field is
    // then searched as it is where it is plain ASCII, else folded now).
    bool matches(const QString& field, const QString* folded) const;
    // The code units of the texts the two above searched so far (the pins'
    // and snippets' texts, read whole): a long text searched again shows
    // here.
    static quint64 wholeTextUnitsRead();
    // An absent field never matches.
    bool matches(const std::optional<QString>& field) const { return field && matches(*field); }
    // One field of a history item, read through `form` (the item's own
    // folded form, or null) while the field is the text folded there in
    // this search's language, else searched as it is where it is plain
    // ASCII, else folded now. Most items have no form, and those that do
    // mostly share it with many others.
    bool matches(const ClipboardItem& item, const ItemSearchForm* form, ItemSearchForm::Field field) const;

private:
    bool containsQuery(const QString& folded) const;
    bool textMatches(TextView text, const QString* folded) const;

    QString m_query;
    SearchFolding m_folding;
    QString m_folded;
    // Plain ASCII fields are searched as they are (see SearchFolding).
    bool m_asciiFields = false;
    bool m_asciiQuery = false;
    // Built once per query: the search skips ahead through each field
    // rather than trying every position.
    QStringMatcher m_matcher;
};

} // namespace quorvane
