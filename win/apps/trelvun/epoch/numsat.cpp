/*
 * Counts the satellites in each epoch of a series and returns the largest count, on request also
 * recording the runs of equal count as points for a plot. The three lists are given together or
 * not at all, and are appended to, not cleared.
 */
#include "win/apps/trelvun/epoch/numsat.h"

#include <algorithm>

#include "indep/except/vxbase.h"

int VNumberSatellite::CountPerEpoch(TDPointArray* starts, TDPointArray* ends, std::vector<int>* counts,
                                    double threshold, const VSatelliteSet* filter) {
    const int given = (starts != nullptr) + (ends != nullptr) + (counts != nullptr);
    if (given != 0 && given != 3) vThrowAssert(__FILE__, __LINE__);
    VEpochIterator* it = iterator_.Get();
    if (it == nullptr) return 0;
    // Without a filter or a real threshold the epoch's stored counts serve, and the walk over its
    // satellites is saved.
    const bool perSatellite = filter != nullptr || threshold > 1e-10;
    int largest = 0, previous = -1;
    bool first = true;
    while (it->HasMore()) {
        const VEpoch* epoch = (*it)++;
        if (epoch == nullptr) vThrowAssert(__FILE__, __LINE__);
        const double t = dSecondsOf(epoch->GetTime());
        int count = 0;
        if (perSatellite) {
            for (VEpochDataIterator s(*epoch, 0.0); s.HasMore();) {
                const VEpochData& d = s++;
                if (filter && !filter->Contains(d.GetPRN())) continue;
                if (unobstructedOnly_ && epoch->IsObstructed(d.GetPRN())) continue;
                if (bAboveMask(d.GetElevation(), threshold)) ++count;
            }
        } else {
            count = unobstructedOnly_ ? epoch->GetUnobstructedCount() : epoch->GetCount();
        }
        if (given == 3) {
            // A run ends where the next begins. Counts 5, 5, 7 at 0, 60 and 120 s give starts 0
            // and 120, ends 120 and 120.
            if (!first) ends->back().x = t;
            if (first || count != previous) {
                starts->push_back({t, 0.0});
                ends->push_back({t, static_cast<double>(count)});
                counts->push_back(count);
            }
        }
        previous = count;
        first = false;
        largest = std::max(largest, count);
    }
    return largest;
}
