#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// Kind labels of history items, stored by raw string (the case name); one
// byte, as every history item may hold one.
enum class ItemCategory : quint8 { url, code, address, date, email, phone, music, draft, image, file };

const QList<ItemCategory>& allItemCategories();
QString rawValue(ItemCategory c);
QString label(ItemCategory c);   // "URL", "Code", ...
QString symbol(ItemCategory c);  // icon name: "link", "doc", ...
std::optional<ItemCategory> itemCategoryFromRaw(const QString& raw); // exact, case-sensitive

// How long history items stay.
enum class RetentionPeriod { oneDay, oneWeek, oneMonth, threeMonths, never };

const QList<RetentionPeriod>& allRetentionPeriods();
QString rawValue(RetentionPeriod p);           // "1d", "1w", "1mo", "3mo", "never"
std::optional<qint64> ageSeconds(RetentionPeriod p); // none for never
std::optional<RetentionPeriod> retentionPeriodFromRaw(const QString& raw);

// The application's appearance choice.
enum class AppearanceMode { system, light, dark };

const QList<AppearanceMode>& allAppearanceModes();
QString rawValue(AppearanceMode m);            // "system", "light", "dark"
std::optional<AppearanceMode> appearanceModeFromRaw(const QString& raw);

} // namespace quorvane
