#pragma once
// The passes of every satellite over the computed epochs, as the Az./El.
// table shows them: when it rose above and set below the elevation mask, at
// which azimuths, and how long it stayed in view; and the satellite sets the
// table needs (taken into account, seen in the epochs, risen above the mask).

#include <cstdint>
#include <optional>
#include <vector>

#include "indep/almanac/almanac/almanac.h"
#include "win/apps/trelvun/epoch/epochiter.h"
#include "win/apps/trelvun/epoch/skyparams.h"

class VAzElRiseSetManager {
public:
    // Tables show this many passes per satellite and mark any beyond.
    static constexpr int kShownPasses = 3;

    // Walks the iterator's epochs once from its start.
    VAzElRiseSetManager(const VSkyvaneParameters& parameters, const VAlmanac& almanac, VEpochIterator& epochs);

    // Passes count from 1; false when that rise or set was not recorded.
    bool GetRise(int slot, int pass, GPSTEMPS& time, int& azimuth) const;
    bool GetSet(int slot, int pass, GPSTEMPS& time, int& azimuth) const;
    // Ticks in view during the pass: from its rise (the span's begin for a
    // first pass without one) to its set (or the span's end); false when the
    // pass does not exist.
    bool GetInView(int slot, int pass, int64_t& ticks) const;
    // The number of passes of a slot (0 when it never rose above the mask).
    int GetPassCount(int slot) const;
    bool HasPass(int pass) const;
    bool HasSecondPass() const { return HasPass(2); }
    bool HasThirdPass() const { return HasPass(3); }
    // Some slot has more passes than the tables show.
    bool HasMorePasses() const { return HasPass(kShownPasses + 1); }

    int CountSeen() const;
    bool IsExcluded(int slot) const { return excluded_.Contains(Checked(slot)); }
    bool IsUnhealthy(int slot) const { return unhealthy_.Contains(Checked(slot)); }
    bool IsTakenIntoAccount(int slot) const;
    int GetMask() const { return mask_; }
    const VSatelliteSet& GetSeen() const { return seen_; }
    const VSatelliteSet& GetRisen() const { return risen_; }
    const GPSTEMPS& GetBegin() const { return begin_; }
    const GPSTEMPS& GetEnd() const { return end_; }

private:
    struct Event {
        GPSTEMPS time;
        int azimuth = -1;
    };
    // Pass k holds the rise after the k-th set (none for a satellite above the
    // mask from the start) and the (k+1)-th set.
    struct Pass {
        std::optional<Event> rise;
        std::optional<Event> set;
    };

    static uint8_t Checked(int slot);
    const Pass* FindPass(int slot, int pass) const;
    void RecordRise(int slot, const GPSTEMPS& time, int azimuth);
    void RecordSet(int slot, const GPSTEMPS& time, int azimuth);

    VSatelliteSet excluded_, unhealthy_, seen_, risen_;
    GPSTEMPS begin_{}, end_{};
    int mask_ = 0;
    bool healthyOnly_ = true;
    std::vector<std::vector<Pass>> passes_ = std::vector<std::vector<Pass>>(61);
    std::vector<int> sets_ = std::vector<int>(61, 0);
};
