/*
 * Turns a run through the epochs into the bars of the visible-satellites plot. Each epoch first
 * opens or lengthens bars for the satellites it shows, then closes the bars of those it lacks.
 */
#include "win/apps/trelvun/epoch/risesat.h"

#include <array>

#include "indep/except/vxbase.h"

void VRiseSetSatellite::GetBars(TDPointArray* starts, TDPointArray* ends, std::vector<uint8_t>* present,
                                std::vector<VRulerDiscreteData>& rows) {
    if (starts == nullptr || ends == nullptr || present == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    VEpochIterator* it = iterator_.Get();
    if (it == nullptr || rows.empty()) return;

    // Index into starts and ends of the bar a PRN is now extending, or -1 when none is open. Bars
    // are appended, so entries already in the arrays stay.
    std::array<long, 62> openBar;
    std::array<bool, 62> seen{};
    std::array<double, 62> rowPosition{};
    openBar.fill(-1);
    for (VRulerDiscreteData& row : rows) {
        row.SetFlag(1);
        const int prn = static_cast<int>(row.GetValue());
        if (prn <= 0 || prn > 61) vThrowAssert(__FILE__, __LINE__);
        rowPosition[static_cast<size_t>(prn)] = row.GetPosition();
    }
    while (it->HasMore()) {
        const VEpoch* epoch = (*it)++;
        if (epoch == nullptr) vThrowAssert(__FILE__, __LINE__);
        const double t = dSecondsOf(epoch->GetTime());
        for (VEpochDataIterator s(*epoch, threshold_); s.HasMore();) {
            const uint8_t prn = s++.GetPRN();
            if (prn > 61) continue;
            const bool visible = !(unobstructedOnly_ && epoch->IsObstructed(prn));
            seen[prn] = visible;
            if (!visible) continue;
            // A run at t = 0, 30 and 60 opens a bar with both x at 0, then moves its end to 30 and
            // 60. A run of one epoch keeps zero width.
            if (openBar[prn] < 0) {
                starts->push_back({t, rowPosition[prn] - halfHeight_});
                ends->push_back({t, rowPosition[prn] + halfHeight_});
                present->push_back(prn);
                openBar[prn] = static_cast<long>(ends->size()) - 1;
            } else {
                (*ends)[static_cast<size_t>(openBar[prn])].x = t;
            }
        }
        for (size_t slot = 1; slot <= 61; ++slot) {
            // An absent or obstructed satellite loses its open bar, so its next appearance starts
            // a new one. Clearing seen readies it for the next epoch.
            if (!seen[slot]) openBar[slot] = -1;
            seen[slot] = false;
        }
    }
}
