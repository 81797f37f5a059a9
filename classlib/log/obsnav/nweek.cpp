/*
 * Chooses the anchor that resolves the week: the previous time if set, else the reference, else
 * the current time.
 */
#include "classlib/log/obsnav/nweek.h"

nTime nResolveWeek(int week, double seconds, const nTime& previous, const nTime& reference)
{
    nTime t = previous;
    if (previous.IsSet())
        t.SetGPSTimeRollover(week, seconds, -1);
    else if (reference.IsSet())
        t.SetGPSTimeNear(week, seconds, reference, false);
    else
        t.SetGPSTimeNear(week, seconds, nTime::Now(), true);
    return t;
}
