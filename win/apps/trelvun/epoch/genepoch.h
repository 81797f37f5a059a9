#pragma once
// Turns an almanac, a site and a time into a filled epoch. Positions of all
// slots at every whole hour of the span (with a margin) are kept in a table,
// so epochs on a whole hour cost nothing and later computations over the same
// span reuse them.

#include <cstdint>
#include <memory>
#include <vector>

#include "win/apps/trelvun/epoch/epoch.h"
#include "win/apps/trelvun/epoch/skyparams.h"

class VAlmanac;

// The positions of all slots that have a record, at one instant.
class VPrimaryPosition {
public:
    struct Entry {
        double x = 0, y = 0, z = 0;
        uint8_t prn = 0;
        bool operator==(const Entry&) const = default;
    };

    explicit VPrimaryPosition(const GPSTEMPS& time) : time_(time) {}
    const GPSTEMPS& GetTime() const { return time_; }
    int GetCount() const { return count_; }
    const Entry& GetEntry(int index) const { return entries_[static_cast<size_t>(index)]; }
    void Append(const Entry& entry);

    bool operator==(const VPrimaryPosition& other) const;

private:
    Entry entries_[62];
    GPSTEMPS time_;
    uint8_t count_ = 0;
};

class VEpochGenerator {
public:
    explicit VEpochGenerator(uint8_t order);

    // A site that moves drops the hourly table: its entries carry the travel
    // time towards the site they were computed for.
    void SetSite(const VSitePosition& site);
    void SetObstructions(const VSiteObstructions& obstructions) { obstructions_ = obstructions; }
    const VSiteObstructions& GetObstructions() const { return obstructions_; }
    // The "DOPYAXIS" setting: the value of a DOP without solution is one above it.
    void SetDopAxis(int dopAxis);

    void ClearPrimaryPositions() { table_.clear(); }
    void PreparePrimaryPositions(const VAlmanac& almanac, const GPSINTERVAL& span);
    void ComputePrimaryPosition(const VAlmanac& almanac, VPrimaryPosition* position) const;
    void AzimuthElevation(const VPrimaryPosition::Entry& entry, double& azimuth, double& elevation) const;
    bool FillEpoch(const GPSTEMPS& time, const VAlmanac& almanac, VEpoch* epoch) const;
    bool ComputeDOP(VEpoch* epoch, const VAlmanac& almanac, const VSkyvaneParameters& parameters) const;

    int GetPrimaryCount() const { return static_cast<int>(table_.size()); }
    const VPrimaryPosition& GetPrimary(int index) const { return *table_[static_cast<size_t>(index)]; }

private:
    int64_t MarginTicks() const { return static_cast<int64_t>(order_ + 1) * 180000; }

    uint8_t order_;
    std::vector<std::unique_ptr<VPrimaryPosition>> table_;
    VSiteFrame site_;
    double siteXyz_[3] = {0, 0, 0};
    bool siteSet_ = false;
    VSiteObstructions obstructions_;
    VDOPValues unavailable_;
};
