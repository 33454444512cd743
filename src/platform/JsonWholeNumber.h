#pragma once

#include <QtGlobal>
#include <optional>

class QJsonValue;

namespace quorvane {

// A whole number within qint64 written as a JSON number: Qt keeps an
// integral one exact, and a hand-written 1e3 counts too; a fraction, an
// infinity or a number past 2^63 is none.
std::optional<qint64> wholeNumber(double value);
std::optional<qint64> wholeNumber(const QJsonValue& value);

} // namespace quorvane
