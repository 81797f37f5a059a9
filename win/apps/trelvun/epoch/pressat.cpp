/*
 * Gathers the distinct PRNs from 1 to 61 that the epoch iterator yields at the given threshold.
 * The constructor does all the work, and GetSet only hands back the result.
 */
#include "win/apps/trelvun/epoch/pressat.h"

#include <array>

#include "indep/except/vxbase.h"

VPresentSatellite::VPresentSatellite(VEpochIterator* iterator, const VSatelliteSet* filter, double threshold,
                                     bool owns)
    : iterator_(iterator, owns) {
    VEpochIterator* it = iterator_.Get();
    if (it == nullptr) return;
    // Indexed by PRN and true while that satellite is still sought; clearing an entry keeps
    // repeats from lowering missing twice. An empty filter leaves missing at 0, so no epoch is
    // read.
    std::array<bool, 62> wanted{};
    int missing = 0;
    for (uint8_t slot = 1; slot <= 61; ++slot)
        if (filter == nullptr || filter->Contains(slot)) wanted[slot] = true, ++missing;
    // A long project shows every satellite within its first day: the rest
    // of the epochs would add nothing.
    while (missing > 0 && it->HasMore()) {
        const VEpoch* epoch = (*it)++;
        if (epoch == nullptr) vThrowAssert(__FILE__, __LINE__);
        for (VEpochDataIterator s(*epoch, threshold); s.HasMore();) {
            const uint8_t prn = s++.GetPRN();
            if (prn > 61 || !wanted[prn]) continue;
            wanted[prn] = false;
            set_.Add(prn);
            --missing;
        }
    }
}
