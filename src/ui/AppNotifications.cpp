#include "ui/AppNotifications.h"

namespace quorvane {

AppNotifications& AppNotifications::shared()
{
    static AppNotifications* hub = new AppNotifications; // lives as long as the application
    return *hub;
}

} // namespace quorvane
