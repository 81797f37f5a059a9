#pragma once
// Resolution of 10-bit GPS weeks: against the previous time of the same
// record when there is one (by 1024-week steps), else nearest a reference
// from elsewhere in the input, else the latest such week not after today.

#include "classlib/log/ntime.h"

nTime nResolveWeek(int week, double seconds, const nTime& previous, const nTime& reference);
