#pragma once

#include <QLocale>
#include <QString>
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

    bool matches(const QString& field) const;
    // An absent field never matches.
    bool matches(const std::optional<QString>& field) const { return field && matches(*field); }

private:
    QString m_query;
    QLocale m_locale;
    QString m_folded;
};

} // namespace quorvane
