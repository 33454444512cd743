#include "FuzzTarget.h"

namespace quorvane::fuzz {

namespace {

std::vector<Target>& registry()
{
    // Made on first use: targets register from their files' static
    // initialisers, in no fixed order.
    static std::vector<Target> all;
    return all;
}

} // namespace

bool registerTarget(const char* name, TargetFunction run)
{
    registry().push_back({name, run});
    return true;
}

const std::vector<Target>& targets() { return registry(); }

} // namespace quorvane::fuzz
