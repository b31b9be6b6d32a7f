/*
 * Reverses the direction of an angle; the trace hook does nothing.
 */
#include "drawing/model/SharedRoutines.h"

int FlipAngle(int a)
{
    // 90 gives 630 % 360 = 270.
    return (720 - a) % 360;
}

void Trace(const char*)
{
}
