#pragma once

#include <QString>

namespace quorvane {

// Services that other desktops offer and a Linux desktop does not: the
// program says so plainly instead of offering them.
namespace PlatformFeatures {

inline QString softwareUpdateExplanation()
{
    return QStringLiteral("Quorvane does not update itself: to update it, get its newer source and run "
                          "scripts/run.sh again.");
}

inline QString remindersExplanation()
{
    return QStringLiteral("Linux has no Reminders service to add items to, so \"Add to Reminders\" is not offered.");
}

inline QString notesExplanation()
{
    return QStringLiteral("Linux has no Notes service to add items to, so \"Add to Notes\" is not offered.");
}

} // namespace PlatformFeatures

} // namespace quorvane
