#pragma once
// Moved: the week rule is nResolveWeek in classlib/log/ntime.h (over
// classlib/base/gpsweek.h). This forwarding header goes at the end of the
// consolidation; include ntime.h instead.
#include "classlib/log/ntime.h"
