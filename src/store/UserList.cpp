#include "store/UserList.h"

namespace quorvane {

UserListBase::UserListBase(UserDefaults& defaults, const Clock& clock, const QString& key,
                           const QString& partialEvent, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_stored(defaults, key, partialEvent)
{
}

} // namespace quorvane
