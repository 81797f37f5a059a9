#pragma once
// The visible-satellites plot's series: one horizontal bar per unbroken run
// of epochs in which a satellite stands above the threshold.

#include <cstdint>
#include <vector>

#include "win/apps/trelvun/epoch/epochiter.h"
#include "win/wingraph/abstgrap.h"
#include "win/wingraph/ruler.h"

class VRiseSetSatellite {
public:
    VRiseSetSatellite(VEpochIterator* iterator, double halfHeight, double threshold, bool owns,
                      bool unobstructedOnly)
        : iterator_(iterator, owns), halfHeight_(halfHeight), threshold_(threshold), unobstructedOnly_(unobstructedOnly) {}

    // Bars on the rows of `rows` (each row's value is a PRN); appends to
    // `present` the PRN of each bar as it opens.
    void GetBars(TDPointArray* starts, TDPointArray* ends, std::vector<uint8_t>* present,
                 std::vector<VRulerDiscreteData>& rows);

private:
    VEpochIteratorRef iterator_;
    double halfHeight_;
    double threshold_;
    bool unobstructedOnly_;
};
