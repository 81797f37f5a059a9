#pragma once
// The computed result for one instant of the span: the satellites above the
// horizon with their sky and space positions, which of them an obstruction
// hides, and the DOP values with and without the obstructions.

#include <cstdint>
#include <vector>

#include "win/apps/trelvun/epoch/epochtime.h"

// One satellite in one epoch, in fixed point: azimuth and elevation in
// 1e-5 degrees, ECEF coordinates in decimetres.
class VEpochData {
public:
    VEpochData() = default;
    VEpochData(double azimuth, double elevation, double x, double y, double z, uint8_t prn);

    double GetAzimuth() const { return azimuth_ / 100000.0; }
    double GetElevation() const { return elevation_ / 100000.0; }
    double GetX() const { return x_ / 10.0; }
    double GetY() const { return y_ / 10.0; }
    double GetZ() const { return z_ / 10.0; }
    uint8_t GetPRN() const { return prn_; }

    bool operator==(const VEpochData&) const = default;

private:
    int32_t azimuth_ = 0;
    int32_t elevation_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t z_ = 0;
    uint8_t prn_ = 0;
};

// North, east, vertical and time DOP in thousandths; 65535 stands for a value
// above 65. Values without a solution carry a flag of their own, so that no
// real value can be mistaken for one; they still hold the value shown for them.
class VDOPValues {
public:
    static constexpr uint16_t kUnavailable = 65535;

    VDOPValues() = default;
    VDOPValues(float north, float east, float vertical, float time);
    // "No solution", with `shown` as each of its values.
    static VDOPValues NoSolution(float shown);
    bool HasSolution() const { return solved_; }

    double GetNorth() const { return north_ / 1000.0; }
    double GetEast() const { return east_ / 1000.0; }
    double GetVertical() const { return vertical_ / 1000.0; }
    double GetTime() const { return time_ / 1000.0; }
    double GetHDOP() const;
    double GetPDOP() const;
    double GetGDOP() const;
    // 0 GDOP, 1 PDOP, 2 HDOP, 3 VDOP, 4 TDOP.
    double GetByType(int type) const;

    uint16_t GetRawNorth() const { return north_; }
    uint16_t GetRawEast() const { return east_; }
    uint16_t GetRawVertical() const { return vertical_; }
    uint16_t GetRawTime() const { return time_; }

    bool operator==(const VDOPValues&) const = default;

private:
    uint16_t north_ = 0;
    uint16_t east_ = 0;
    uint16_t vertical_ = 0;
    uint16_t time_ = 0;
    bool solved_ = true;
};

class VEpoch {
public:
    VEpoch() = default;

    void SetTime(const GPSTEMPS& time) { time_ = time; }
    const GPSTEMPS& GetTime() const { return time_; }

    bool Add(const VEpochData& data);
    int GetCount() const { return static_cast<int>(satellites_.size()); }
    const VEpochData& GetSatellite(int index) const;
    // The entry with that PRN, or null. One remembered index serves all
    // epochs: a caller that walks many epochs for one satellite usually
    // finds it at the same place.
    const VEpochData* FindSatellite(uint8_t prn) const;

    void MarkObstructed(uint8_t prn);
    bool IsObstructed(uint8_t prn) const { return obstructed_.Contains(prn); }
    uint8_t GetUnobstructedCount() const { return static_cast<uint8_t>(GetCount() - obstructedCount_); }

    void SetDOP(const VDOPValues& dop) { dop_ = dop; }
    const VDOPValues& GetDOP() const { return dop_; }
    void SetUnobstructedDOP(const VDOPValues& dop) { unobstructedDop_ = dop; }
    const VDOPValues& GetUnobstructedDOP() const { return unobstructedDop_; }

    bool operator==(const VEpoch& other) const;

private:
    VDOPValues dop_;
    std::vector<VEpochData> satellites_;
    GPSTEMPS time_{};
    VDOPValues unobstructedDop_;
    VSatelliteSet obstructed_;
    uint8_t obstructedCount_ = 0;
};

// The one test of "above the mask" that every count, bar, track, legend
// entry and table column uses: a satellite exactly at the mask is not above it.
inline bool bAboveMask(double elevation, double mask) { return elevation > mask; }

// The satellites of one epoch above a threshold (bAboveMask).
class VEpochDataIterator {
public:
    VEpochDataIterator(const VEpoch& epoch, double threshold);
    bool HasMore() const { return current_ < epoch_.GetCount(); }
    const VEpochData& operator++(int);

private:
    void Advance();

    double threshold_;
    int current_ = -1;
    int next_ = -1;
    const VEpoch& epoch_;
};
