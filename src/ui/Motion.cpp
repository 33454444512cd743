#include "ui/Motion.h"

namespace quorvane::Motion {

namespace {

bool s_off = false;

} // namespace

void setAnimationsOff(bool off)
{
    s_off = off;
}

bool animationsOff()
{
    return s_off;
}

int duration(int ms)
{
    return s_off ? 0 : ms;
}

} // namespace quorvane::Motion
