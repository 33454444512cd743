/*
 * Folds reports from current name owners into one lock state; setOwner must have recorded a name's
 * owner before accept counts its reports.
 */
#include "platform/ScreenLockSignalFilter.h"

namespace quorvane {

void ScreenLockSignalFilter::setOwner(const QString& name, const QString& uniqueName)
{
    if (m_owners.value(name) == uniqueName)
        return;
    if (uniqueName.isEmpty())
        m_owners.remove(name);
    else
        m_owners.insert(name, uniqueName);
    // The whole lock goes, even when other names reported it too.
    if (m_lockedBy.contains(name))
        forgetLock();
}

bool ScreenLockSignalFilter::isFromOwner(const QString& name, const QString& sender) const
{
    const QString current = m_owners.value(name);
    // Without the empty test, an empty sender would match a name nobody owns.
    return !current.isEmpty() && sender == current;
}

bool ScreenLockSignalFilter::accept(const QString& name, const QString& sender, Report report)
{
    if (!isFromOwner(name, sender))
        return false;

    switch (report) {
    case Report::Unlocked:
        forgetLock();
        return false;
    case Report::Locked: {
        const bool isNew = !m_locked;
        m_locked = true;
        m_confirmed = true;
        m_lockedBy.insert(name);
        return isNew;
    }
    case Report::LockRequested: {
        // From unlocked, request, Locked, request returns true, false, false; two requests with no
        // Locked between them both return true.
        const bool isNew = !m_locked || !m_confirmed;
        m_locked = true;
        m_lockedBy.insert(name);
        return isNew;
    }
    }
    return false;
}

void ScreenLockSignalFilter::forgetLock()
{
    m_locked = false;
    m_confirmed = false;
    m_lockedBy.clear();
}

} // namespace quorvane
