#pragma once
// The sky plots' series: one satellite's track in azimuth and elevation.

#include <cstdint>
#include <vector>

#include "win/apps/trelvun/epoch/epochiter.h"
#include "win/wingraph/abstgrap.h"

class VAzElSatellite {
public:
    VAzElSatellite(VEpochIterator* iterator, bool owns) : iterator_(iterator, owns) {}

    // Segments (azimuth, elevation) from each epoch to the next while the
    // satellite stays above `threshold` (bAboveMask); a gap breaks the track, and
    // each run ends in a zero-length segment.
    void GetTrack(TDPointArray* starts, TDPointArray* ends, uint8_t prn, double threshold);

private:
    VEpochIteratorRef iterator_;
};

// Every slot's track from one walk through the epochs, each as GetTrack
// reads it, at index 1 to 61 (0 stays empty); a slot listed twice in an
// epoch counts there once, by its first entry.
struct VAzElTrack {
    TDPointArray starts, ends;
};
std::vector<VAzElTrack> vReadAzElTracks(VEpochIterator& epochs, double threshold);
