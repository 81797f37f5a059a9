/*
 * Turns the epochs' azimuths and elevations into line segments, for one satellite or for slots 1
 * to 61 in a single walk. Both functions read the iterator from where it stands without restarting
 * it, so it must be handed over at its beginning. GetTrack also appends to the arrays it is given
 * and does not empty them first.
 */
#include "win/apps/trelvun/epoch/azelsat.h"

#include <array>

#include "indep/except/vxbase.h"

void VAzElSatellite::GetTrack(TDPointArray* starts, TDPointArray* ends, uint8_t prn, double threshold) {
    VEpochIterator* it = iterator_.Get();
    if (it == nullptr) return;
    if (starts == nullptr || ends == nullptr) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    bool unbroken = false;
    while (it->HasMore()) {
        const VEpoch* epoch = (*it)++;
        if (epoch == nullptr) vThrowAssert(__FILE__, __LINE__);
        const VEpochData* d = epoch->FindSatellite(prn);
        if (d == nullptr || !bAboveMask(d->GetElevation(), threshold)) {
            unbroken = false;
            continue;
        }
        const TDPoint point{d->GetAzimuth(), d->GetElevation()};
        // Every point first adds a segment from itself to itself, and the next point of an
        // unbroken run moves that end: points A, B, C give starts A, B, C and ends B, C, C.
        if (unbroken) ends->back() = point;
        starts->push_back(point);
        ends->push_back(point);
        unbroken = true;
    }
}

std::vector<VAzElTrack> vReadAzElTracks(VEpochIterator& epochs, double threshold) {
    std::vector<VAzElTrack> tracks(62);
    // A slot has a point an epoch at most: no track grows by copying itself
    // (the room not filled is never touched).
    for (VAzElTrack& track : tracks) {
        track.starts.reserve(epochs.GetCount());
        track.ends.reserve(epochs.GetCount());
    }
    // The slots above the threshold at the epoch before: their next point joins on.
    std::array<bool, 62> unbroken{};
    while (epochs.HasMore()) {
        const VEpoch* epoch = epochs++;
        if (epoch == nullptr) vThrowAssert(__FILE__, __LINE__);
        std::array<bool, 62> seen{}, above{};
        for (int i = 0; i < epoch->GetCount(); ++i) {
            const VEpochData& d = epoch->GetSatellite(i);
            const uint8_t slot = d.GetPRN();
            if (slot == 0 || slot > 61 || seen[slot]) continue;
            // Marked before the elevation is tested, so a first entry below the threshold also
            // decides for its slot.
            seen[slot] = true;
            if (!bAboveMask(d.GetElevation(), threshold)) continue;
            above[slot] = true;
            VAzElTrack& track = tracks[slot];
            const TDPoint point{d.GetAzimuth(), d.GetElevation()};
            if (unbroken[slot]) track.ends.back() = point;
            track.starts.push_back(point);
            track.ends.push_back(point);
        }
        // `above` starts out false at each epoch, so a slot that is absent or too low now starts a
        // new run later.
        unbroken = above;
    }
    return tracks;
}
