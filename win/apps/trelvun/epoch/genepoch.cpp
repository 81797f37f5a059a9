/*
 * Works out which satellites stand above a site's horizon at a given time and how good their
 * geometry is. The calls build on each other: SetSite fixes the receiver, PreparePrimaryPositions
 * fills the hourly table for a span, FillEpoch turns one instant's positions into directions and
 * stores those above the horizon, and ComputeDOP reads that epoch back. The table is keyed by time
 * alone and does not remember its almanac, so ClearPrimaryPositions must be called when the
 * almanac changes.
 */
#include "win/apps/trelvun/epoch/genepoch.h"

#include <algorithm>
#include <array>

#include "indep/almanac/almanac/almanac.h"
#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/dopscomp.h"

namespace {

constexpr int64_t kHourTicks = 360000;
constexpr int kDefaultDopAxis = 100;

// Rounds towards the past below zero too, where % gives a negative remainder: for -1 the remainder
// becomes 359999 and the result -360000.
int64_t floorToHour(int64_t ticks) {
    int64_t r = ticks % kHourTicks;
    if (r < 0) r += kHourTicks;
    return ticks - r;
}

bool isGlonassSlot(int slot) { return slot >= 38 && slot <= 61; }

// Healthy by the health word of the slot's own system.
bool isHealthy(const VAlmanac& almanac, uint8_t prn) {
    // Numbers 38 to 61 are judged by the health word in their orbit record, where 0 means healthy;
    // the rest are answered by the almanac itself.
    if (!isGlonassSlot(prn)) return almanac.IsHealthy(prn);
    VOrbitRecord record;
    vAlmanacToOrbitRecord(*almanac.GetStruct(prn), record);
    return record.glonassHealth == 0;
}

}  // namespace

void VPrimaryPosition::Append(const Entry& entry) {
    if (count_ >= 62) vThrowAssert(__FILE__, __LINE__);
    entries_[count_++] = entry;
}

// Entries are compared in stored order and only up to count_, so the unused places of the array do
// not matter.
bool VPrimaryPosition::operator==(const VPrimaryPosition& other) const {
    if (count_ != other.count_ || !(time_ == other.time_)) return false;
    for (int i = 0; i < count_; ++i)
        if (!(entries_[i] == other.entries_[i])) return false;
    return true;
}

VEpochGenerator::VEpochGenerator(uint8_t order) : order_(order), unavailable_(vUnavailableDOP(kDefaultDopAxis)) {}

void VEpochGenerator::SetSite(const VSitePosition& site) {
    const VSiteFrame frame = vSiteFrame(site);
    // Compared exactly: setting the same site again keeps the table, while the smallest change
    // empties it.
    if (!siteSet_ || frame.x != siteXyz_[0] || frame.y != siteXyz_[1] || frame.z != siteXyz_[2])
        ClearPrimaryPositions();
    site_ = frame;
    siteXyz_[0] = frame.x;
    siteXyz_[1] = frame.y;
    siteXyz_[2] = frame.z;
    siteSet_ = true;
}

void VEpochGenerator::SetDopAxis(int dopAxis) { unavailable_ = vUnavailableDOP(dopAxis); }

// Appends without clearing, so position must be newly made; a second pass on the same object would
// store the satellites twice and could reach Append's limit of 62.
void VEpochGenerator::ComputePrimaryPosition(const VAlmanac& almanac, VPrimaryPosition* position) const {
    if (position == nullptr) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    VOrbitRecord record;
    for (int slot = 1; slot <= 61; ++slot) {
        vAlmanacToOrbitRecord(*almanac.GetStruct(static_cast<unsigned short>(slot)), record);
        const bool glonassNumber = isGlonassSlot(record.glonassNumber);
        // A record with neither a prn nor a GLONASS number from 38 to 61 counts as an empty slot.
        // Where both are present, the GLONASS number is the one stored.
        if (record.prn == 0 && !glonassNumber) continue;
        VPrimaryPosition::Entry entry;
        entry.prn = glonassNumber ? static_cast<uint8_t>(record.glonassNumber) : record.prn;
        double xyz[3];
        vSatellitePosition(position->GetTime(), record, siteXyz_, xyz);
        entry.x = xyz[0];
        entry.y = xyz[1];
        entry.z = xyz[2];
        position->Append(entry);
    }
}

void VEpochGenerator::PreparePrimaryPositions(const VAlmanac& almanac, const GPSINTERVAL& span) {
    const int64_t spanBegin = llTicksOf(span.begin);
    const int64_t spanEnd = llTicksOf(span.end);
    // The margin is order_ + 1 half hours: order 3 gives 4 * 180000 ticks, two hours on each side.
    int64_t B = spanBegin - MarginTicks();
    int64_t E = spanEnd + MarginTicks();

    const bool haveTable = !table_.empty();
    const int64_t first = haveTable ? llTicksOf(table_.front()->GetTime()) : 0;
    const int64_t last = haveTable ? llTicksOf(table_.back()->GetTime()) : 0;
    if (haveTable && first <= B && E <= last) return;

    B = floorToHour(B);
    if (floorToHour(E) != E) E = floorToHour(E) + kHourTicks;

    // With a table from 10h to 20h and a need for 8h to 22h, 8h and 9h are computed, the old
    // entries moved in, then 21h and 22h computed. An old table that does not overlap is dropped,
    // since a gap would break the index arithmetic in FillEpoch, which expects one entry per hour.
    const int64_t overlapBegin = std::max(first, B);
    const int64_t overlapEnd = std::min(last, E);
    const bool overlap = overlapBegin <= overlapEnd;

    std::vector<std::unique_ptr<VPrimaryPosition>> fresh;
    auto fill = [&](int64_t from, int64_t to) {
        for (int64_t t = from; t <= to; t += kHourTicks) {
            auto position = std::make_unique<VPrimaryPosition>(tTicksToGPSTEMPS(t));
            ComputePrimaryPosition(almanac, position.get());
            fresh.push_back(std::move(position));
        }
    };
    fill(B, overlap ? overlapBegin - 1 : E);
    if (overlap) {
        for (auto& old : table_) fresh.push_back(std::move(old));
        fill(overlapEnd + kHourTicks, E);
    }
    table_ = std::move(fresh);
}

void VEpochGenerator::AzimuthElevation(const VPrimaryPosition::Entry& entry, double& azimuth,
                                       double& elevation) const {
    const double xyz[3] = {entry.x, entry.y, entry.z};
    vAzimuthElevation(site_, xyz, azimuth, elevation);
}

bool VEpochGenerator::FillEpoch(const GPSTEMPS& time, const VAlmanac& almanac, VEpoch* epoch) const {
    if (epoch == nullptr) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    const int64_t t = llTicksOf(time);
    const int64_t hour = floorToHour(t);
    if (table_.empty()) vThrowAssert(__FILE__, __LINE__);
    const int64_t r = (hour - llTicksOf(table_.front()->GetTime())) / kHourTicks;
    // Index 0 is refused as well, so the table must start at least an hour before the epoch's own
    // hour. With order 1, a span from 10:15 starts the table at 9:00, which puts 10:00 at index 1.
    if (r < 1 || r >= static_cast<int64_t>(table_.size())) vThrowAssert(__FILE__, __LINE__);

    VPrimaryPosition computed(time);
    const VPrimaryPosition* positions = table_[static_cast<size_t>(r)].get();
    // Nothing is interpolated: a time off the hour gets its positions computed for that exact
    // instant, though the table must still cover it.
    if (t != hour) {
        ComputePrimaryPosition(almanac, &computed);
        positions = &computed;
    }
    for (int i = 0; i < positions->GetCount(); ++i) {
        const VPrimaryPosition::Entry& entry = positions->GetEntry(i);
        double azimuth = 0, elevation = 0;
        AzimuthElevation(entry, azimuth, elevation);
        // Exactly on the horizon counts as not visible, and the negated test also drops a NaN
        // elevation.
        if (!(elevation > 0.0)) continue;
        const VEpochData data(azimuth, elevation, entry.x, entry.y, entry.z, entry.prn);
        // Both angles lose their fraction before the lookup, 45.9 becoming 45, and a negative
        // result means no obstruction. An obstructed satellite is marked but still added to the
        // epoch.
        if (obstructions_.FindObstruction(static_cast<int>(azimuth), static_cast<int>(elevation)) >= 0 &&
            almanac.IsValid(entry.prn))
            epoch->MarkObstructed(entry.prn);
        epoch->Add(data);
    }
    return true;
}

bool VEpochGenerator::ComputeDOP(VEpoch* epoch, const VAlmanac& almanac, const VSkyvaneParameters& parameters) const {
    if (epoch == nullptr) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    // Both lists have room for the whole epoch; the two counters tell how many places are really
    // filled and passed on.
    std::vector<std::array<double, 3>> all(static_cast<size_t>(epoch->GetCount()));
    std::vector<std::array<double, 3>> unobstructed(static_cast<size_t>(epoch->GetCount()));
    int allCount = 0, unobstructedCount = 0;
    for (VEpochDataIterator it(*epoch, parameters.elevationMask); it.HasMore();) {
        const VEpochData& data = it++;
        const uint8_t prn = data.GetPRN();
        if (parameters.skipUnhealthy && !isHealthy(almanac, prn)) continue;
        if (!parameters.satellites.Contains(prn)) continue;
        const double xyz[3] = {data.GetX(), data.GetY(), data.GetZ()};
        all[static_cast<size_t>(allCount++)] = {xyz[0], xyz[1], xyz[2]};
        // Looked up afresh instead of read from the epoch's marks, so the obstructions set at the
        // time of this call decide.
        if (obstructions_.FindObstruction(static_cast<int>(data.GetAzimuth()), static_cast<int>(data.GetElevation())) < 0)
            unobstructed[static_cast<size_t>(unobstructedCount++)] = {xyz[0], xyz[1], xyz[2]};
    }
    VDOPValues dop;
    vComputeDOP(all.data(), siteXyz_, allCount, unavailable_, dop);
    epoch->SetDOP(dop);
    vComputeDOP(unobstructed.data(), siteXyz_, unobstructedCount, unavailable_, dop);
    epoch->SetUnobstructedDOP(dop);
    return true;
}
