/*
 * Sets up the base that the list template builds on and keeps the count of waits for a read.
 */
#include "store/UserList.h"

#include <atomic>

namespace quorvane {

UserListBase::UserListBase(UserDefaults& defaults, const Clock& clock, const QString& key,
                           const QString& partialEvent, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_stored(defaults, key, partialEvent)
{
}

namespace {
// One count across the lists of every entry type.
std::atomic<int> g_loadWaits{0};
} // namespace

int UserListBase::loadWaits() { return g_loadWaits.load(); }

void UserListBase::countLoadWait() { ++g_loadWaits; }

} // namespace quorvane
