/*
 * Keeps a grant but not a refusal. explanation() asks isInputControlGranted() first, so its
 * sentence comes from the latest probe and is empty once access is granted.
 */
#include "platform/ProbedSessionInfo.h"

#include <utility>

namespace quorvane {

ProbedSessionInfo::ProbedSessionInfo(std::function<SessionVerdict()> probe)
    : m_probe(std::move(probe))
{
}

bool ProbedSessionInfo::isInputControlGranted()
{
    if (m_granted)
        return true;
    const SessionVerdict verdict = m_probe();
    m_granted = verdict.granted;
    m_reason = verdict.granted ? QString() : verdict.reason;
    return m_granted;
}

QString ProbedSessionInfo::explanation()
{
    isInputControlGranted();
    return m_reason;
}

} // namespace quorvane
