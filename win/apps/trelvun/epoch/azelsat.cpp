#include "win/apps/trelvun/epoch/azelsat.h"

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
        if (unbroken) ends->back() = point;
        starts->push_back(point);
        ends->push_back(point);
        unbroken = true;
    }
}
