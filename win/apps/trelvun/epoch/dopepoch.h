#pragma once
// The DOP plot's series: one DOP value per epoch joined into segments.

#include "win/apps/trelvun/epoch/epochiter.h"
#include "win/wingraph/abstgrap.h"

class VDOPEpoch {
public:
    // `unobstructed` selects the DOP over the satellites no obstruction hides.
    VDOPEpoch(VEpochIterator* iterator, bool owns, bool unobstructed)
        : iterator_(iterator, owns), unobstructed_(unobstructed) {}

    // Segments between consecutive epochs of DOP `type` (0 GDOP, 1 PDOP,
    // 2 HDOP, 3 VDOP, 4 TDOP) against seconds since the GPS epoch; an epoch
    // without a solution breaks the curve, and an epoch with one between two
    // without gives one segment of zero length.
    void GetSeries(TDPointArray* starts, TDPointArray* ends, int type);

private:
    VEpochIteratorRef iterator_;
    bool unobstructed_;
};
