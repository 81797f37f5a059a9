/*
 * Finds when each satellite rises above and sets below the elevation mask by walking all epochs
 * once in the constructor. Afterwards the queries only read the recorded passes. A pass may lack
 * its rise or its set when the satellite was already up at the first epoch or still up at the last
 * one. Such open ends are reported as missing events, but the time in view fills them with the
 * begin or end of the span.
 */
#include "win/apps/trelvun/epoch/azelmgr.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "indep/except/vxbase.h"

namespace {
constexpr int kNoAzimuth = -999;
// Drops the fraction, so 359.9 becomes 359.
int wholeDegrees(double azimuth) { return static_cast<int>(azimuth); }
}  // namespace

VAzElRiseSetManager::VAzElRiseSetManager(const VSkyvaneParameters& parameters, const VAlmanac& almanac,
                                         VEpochIterator& epochs)
    : begin_(parameters.begin), end_(parameters.end), mask_(parameters.elevationMask),
      healthyOnly_(parameters.skipUnhealthy != 0) {
    // These sets must be complete before the epochs are walked, because IsTakenIntoAccount reads
    // them for each slot.
    for (uint8_t slot = 1; slot <= 61; ++slot) {
        if (!parameters.satellites.Contains(slot)) excluded_.Add(slot);
        if (!almanac.IsHealthy(slot)) unhealthy_.Add(slot);
    }
    VSatelliteSet above;
    // Indexed by slot number directly, so 62 entries cover 1 to 61 and entry 0 stays unused.
    std::array<int, 62> lastAzimuth;
    lastAzimuth.fill(kNoAzimuth);
    // The iterator belongs to the caller and may have been used before; it is left at its end.
    epochs.Restart();
    bool first = true;
    while (epochs.HasMore()) {
        const VEpoch* epoch = epochs++;
        if (epoch == nullptr) vThrowAssert(__FILE__, __LINE__);
        for (uint8_t slot = 1; slot <= 61; ++slot) {
            if (!IsTakenIntoAccount(slot)) continue;
            const VEpochData* d = epoch->FindSatellite(slot);
            if (d == nullptr) {
                // Without data for this epoch there is no current azimuth, so the set takes the
                // last one seen above the mask, with this epoch's time.
                if (above.Contains(slot) && lastAzimuth[slot] != kNoAzimuth)
                    RecordSet(slot, epoch->GetTime(), lastAzimuth[slot]);
                above.Remove(slot);
                continue;
            }
            seen_.Add(slot);
            const int azimuth = wholeDegrees(d->GetAzimuth());
            if (!bAboveMask(d->GetElevation(), mask_)) {
                // The set is dated to the first epoch found below the mask, not to a time worked
                // out between two epochs.
                if (above.Contains(slot)) RecordSet(slot, epoch->GetTime(), azimuth);
                above.Remove(slot);
                continue;
            }
            // A satellite already up in the first epoch did not rise within the span, so it gets
            // no rise event.
            if (!above.Contains(slot) && !first) RecordRise(slot, epoch->GetTime(), azimuth);
            above.Add(slot);
            risen_.Add(slot);
            lastAzimuth[slot] = azimuth;
        }
        // Cleared only after all slots are done, so that the first epoch is treated alike for each
        // satellite.
        first = false;
    }
}

uint8_t VAzElRiseSetManager::Checked(int slot) {
    if (slot < 1 || slot > 61) vThrowAssert(__FILE__, __LINE__);
    return static_cast<uint8_t>(slot);
}

bool VAzElRiseSetManager::IsTakenIntoAccount(int slot) const {
    return !IsExcluded(slot) && !(healthyOnly_ && IsUnhealthy(slot));
}

void VAzElRiseSetManager::RecordRise(int slot, const GPSTEMPS& time, int azimuth) {
    if (azimuth < 0 || azimuth > 360) vThrowAssert(__FILE__, __LINE__);
    auto& passes = passes_[Checked(slot) - 1u];
    // The number of sets so far is the index of the pass in progress. A satellite up at the start
    // that sets and rises again has its set in pass 0 and its rise in pass 1.
    const size_t pass = static_cast<size_t>(sets_[slot - 1]);
    if (passes.size() <= pass) passes.resize(pass + 1);
    passes[pass].rise = Event{time, azimuth};
}

void VAzElRiseSetManager::RecordSet(int slot, const GPSTEMPS& time, int azimuth) {
    if (azimuth < 0 || azimuth > 360) vThrowAssert(__FILE__, __LINE__);
    auto& passes = passes_[Checked(slot) - 1u];
    // The increment closes the pass, so the next rise goes into a new one.
    const size_t pass = static_cast<size_t>(sets_[slot - 1]++);
    if (passes.size() <= pass) passes.resize(pass + 1);
    passes[pass].set = Event{time, azimuth};
}

// Passes count from 1 here; one beyond those recorded gives null, while 0 or less raises the
// assertion.
const VAzElRiseSetManager::Pass* VAzElRiseSetManager::FindPass(int slot, int pass) const {
    const auto& passes = passes_[Checked(slot) - 1u];
    if (pass < 1) vThrowAssert(__FILE__, __LINE__);
    return static_cast<size_t>(pass) <= passes.size() ? &passes[static_cast<size_t>(pass) - 1] : nullptr;
}

// When it returns false, time and azimuth are left as they were.
bool VAzElRiseSetManager::GetRise(int slot, int pass, GPSTEMPS& time, int& azimuth) const {
    const Pass* p = FindPass(slot, pass);
    if (p == nullptr || !p->rise) return false;
    time = p->rise->time;
    azimuth = p->rise->azimuth;
    return true;
}

bool VAzElRiseSetManager::GetSet(int slot, int pass, GPSTEMPS& time, int& azimuth) const {
    const Pass* p = FindPass(slot, pass);
    if (p == nullptr || !p->set) return false;
    time = p->set->time;
    azimuth = p->set->azimuth;
    return true;
}

bool VAzElRiseSetManager::GetInView(int slot, int pass, int64_t& ticks) const {
    const Pass* p = FindPass(slot, pass);
    // The first pass may exist without any event, when the satellite stays up throughout, so
    // risen_ decides there. Later passes need a recorded rise.
    if (pass == 1 ? !risen_.Contains(Checked(slot)) : (p == nullptr || !p->rise)) return false;
    const GPSTEMPS from = p != nullptr && p->rise ? p->rise->time : begin_;
    const GPSTEMPS to = p != nullptr && p->set ? p->set->time : end_;
    ticks = to.Ticks() - from.Ticks();
    return true;
}

int VAzElRiseSetManager::GetPassCount(int slot) const {
    // A satellite above the mask throughout has one pass and no events.
    return risen_.Contains(Checked(slot)) ? std::max(1, static_cast<int>(passes_[static_cast<size_t>(slot) - 1].size()))
                                          : 0;
}

// Only recorded rises count, so a first pass already under way at the start does not make this
// true.
bool VAzElRiseSetManager::HasPass(int pass) const {
    for (int slot = 1; slot <= 61; ++slot) {
        const Pass* p = FindPass(slot, pass);
        if (p != nullptr && p->rise) return true;
    }
    return false;
}

// Counts satellites with data in some epoch, including those that never came above the mask.
int VAzElRiseSetManager::CountSeen() const {
    int n = 0;
    for (uint8_t slot = 1; slot <= 61; ++slot) n += seen_.Contains(slot);
    return n;
}
