#pragma once
// Moved to classlib/base/bytefield.h (one home for byte-order reading); this
// forwarding header goes at the end of the consolidation.
#include "classlib/base/bytefield.h"
