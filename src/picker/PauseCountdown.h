#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvane {

// The texts that tell how long clipboard capture stays paused: whole
// minutes and seconds left ("Paused — 59m 59s left", never hours), or that
// the pause lasts until resumed. `until` is the pause's end, the store's
// far-future date for a pause until resumed, none while capture runs (an
// empty text then).
namespace PauseCountdown {

// The line in the header's pause menu.
QString menuText(const std::optional<QDateTime>& until, const QDateTime& now);
// The pause banner's message.
QString bannerText(const std::optional<QDateTime>& until, const QDateTime& now);
// "59m 59s left", "42s left"; a time already past reads "0s left".
QString timeLeft(qint64 seconds);

} // namespace PauseCountdown

} // namespace quorvane
