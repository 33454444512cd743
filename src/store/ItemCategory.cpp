/*
 * Turns the item category, retention period and appearance enums into strings and back. Each
 * rawValue overload picks its string from a table by the enumerator's number, and the reverse
 * lookups walk the matching list of values, comparing each one's raw string, so both directions
 * rest on one table. The tables follow the declaration order of the enums: an enumerator added or
 * moved there needs the same change here, in the lists too.
 */
#include "store/ItemCategory.h"

#include <QStringList>

namespace quorvane {

namespace {

// The overload of rawValue is chosen by E, so one search serves all three enums. The match is
// exact: "1mo" passes over "1d" and "1w" and gives oneMonth, while "1MO" or an empty string gives
// no value.
template <typename E>
std::optional<E> fromRaw(const QList<E>& all, const QString& raw)
{
    for (E e : all)
        if (rawValue(e) == raw)
            return e;
    return std::nullopt;
}

} // namespace

const QList<ItemCategory>& allItemCategories()
{
    // Built once, at the first call, and shared by reference afterwards. A category left out here
    // would still have a raw string but could not be read back from it.
    static const QList<ItemCategory> all{ItemCategory::url,   ItemCategory::code,  ItemCategory::address,
                                         ItemCategory::date,  ItemCategory::email, ItemCategory::phone,
                                         ItemCategory::music, ItemCategory::draft, ItemCategory::image,
                                         ItemCategory::file};
    return all;
}

QString rawValue(ItemCategory c)
{
    static const QStringList raw{QStringLiteral("url"),   QStringLiteral("code"),  QStringLiteral("address"),
                                 QStringLiteral("date"),  QStringLiteral("email"), QStringLiteral("phone"),
                                 QStringLiteral("music"), QStringLiteral("draft"), QStringLiteral("image"),
                                 QStringLiteral("file")};
    // The enumerator's number is the index: image is 8 and gets "image". A table shorter than the
    // enum would be read past its end.
    return raw.at(static_cast<int>(c));
}

QString label(ItemCategory c)
{
    static const QStringList labels{QStringLiteral("URL"),   QStringLiteral("Code"),  QStringLiteral("Address"),
                                    QStringLiteral("Date"),  QStringLiteral("Email"), QStringLiteral("Phone"),
                                    QStringLiteral("Music"), QStringLiteral("Draft"), QStringLiteral("Image"),
                                    QStringLiteral("File")};
    return labels.at(static_cast<int>(c));
}

QString symbol(ItemCategory c)
{
    // Same order as the enum, though the names differ from the raw strings: date, number 3, gives
    // "calendar".
    static const QStringList symbols{QStringLiteral("link"),
                                     QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                     QStringLiteral("mappin.and.ellipse"),
                                     QStringLiteral("calendar"),
                                     QStringLiteral("envelope"),
                                     QStringLiteral("phone"),
                                     QStringLiteral("music.note"),
                                     QStringLiteral("text.alignleft"),
                                     QStringLiteral("photo"),
                                     QStringLiteral("doc")};
    return symbols.at(static_cast<int>(c));
}

std::optional<ItemCategory> itemCategoryFromRaw(const QString& raw)
{
    return fromRaw(allItemCategories(), raw);
}

const QList<RetentionPeriod>& allRetentionPeriods()
{
    static const QList<RetentionPeriod> all{RetentionPeriod::oneDay, RetentionPeriod::oneWeek,
                                            RetentionPeriod::oneMonth, RetentionPeriod::threeMonths,
                                            RetentionPeriod::never};
    return all;
}

QString rawValue(RetentionPeriod p)
{
    static const QStringList raw{QStringLiteral("1d"), QStringLiteral("1w"), QStringLiteral("1mo"),
                                 QStringLiteral("3mo"), QStringLiteral("never")};
    return raw.at(static_cast<int>(p));
}

std::optional<qint64> ageSeconds(RetentionPeriod p)
{
    // Fixed lengths, not calendar ones: a month is 30 days (30 × 86400 = 2592000) and three months
    // are 90.
    switch (p) {
    case RetentionPeriod::oneDay: return 86400;
    case RetentionPeriod::oneWeek: return 604800;
    case RetentionPeriod::oneMonth: return 2592000;
    case RetentionPeriod::threeMonths: return 7776000;
    case RetentionPeriod::never: return std::nullopt;
    }
    // Reached only by a value that is no named period; it then has no age limit, like never.
    return std::nullopt;
}

std::optional<RetentionPeriod> retentionPeriodFromRaw(const QString& raw)
{
    return fromRaw(allRetentionPeriods(), raw);
}

const QList<AppearanceMode>& allAppearanceModes()
{
    static const QList<AppearanceMode> all{AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};
    return all;
}

QString rawValue(AppearanceMode m)
{
    static const QStringList raw{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
    return raw.at(static_cast<int>(m));
}

std::optional<AppearanceMode> appearanceModeFromRaw(const QString& raw)
{
    return fromRaw(allAppearanceModes(), raw);
}

} // namespace quorvane
