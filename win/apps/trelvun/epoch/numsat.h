#pragma once
// The number-of-satellites plot's series: runs of equal satellite count.

#include <vector>

#include "win/apps/trelvun/epoch/epochiter.h"
#include "win/wingraph/abstgrap.h"

class VNumberSatellite {
public:
    VNumberSatellite(VEpochIterator* iterator, bool owns, bool unobstructedOnly)
        : iterator_(iterator, owns), unobstructedOnly_(unobstructedOnly) {}

    // Counts the satellites of each epoch from the iterator's position: those
    // in `filter` (when given) above `threshold` (bAboveMask), or simply all when
    // neither narrows the count. With output arrays, each run of one count
    // gives a bar from (start, 0) to (end, count) and its count; runs touch.
    // Returns the largest count.
    int CountPerEpoch(TDPointArray* starts, TDPointArray* ends, std::vector<int>* counts, double threshold,
                      const VSatelliteSet* filter);

private:
    VEpochIteratorRef iterator_;
    bool unobstructedOnly_;
};
