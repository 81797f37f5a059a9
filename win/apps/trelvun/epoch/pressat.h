#pragma once
// The set of satellites that appear above a threshold in any epoch.

#include "win/apps/trelvun/epoch/epochiter.h"

class VPresentSatellite {
public:
    // Collects at once, from the iterator's position; with a filter only
    // satellites in it are kept.
    VPresentSatellite(VEpochIterator* iterator, const VSatelliteSet* filter, double threshold, bool owns);
    const VSatelliteSet& GetSet() const { return set_; }

private:
    VSatelliteSet set_;
    VEpochIteratorRef iterator_;
};
