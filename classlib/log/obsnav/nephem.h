#pragma once
// The GPS broadcast ephemeris and satellite clock as the log library holds
// them, decoded from the raw navigation subframes 1, 2 and 3 (ten 24-bit
// words each, parity removed, most significant bit first).

#include <cstdint>

#include "classlib/log/ntime.h"

struct NEPHEMERIS {
    nTime referenceTime;           // full date and time of toe
    uint16_t week = 0;             // GPS week of the reference time modulo 1024
    int transmissionTime = 0;      // s of week
    double accuracyVariance = 0;   // m^2, from the URA index
    uint16_t health = 0xFFFF;
    uint8_t iode2 = 0;
    double crs = 0, deltaN = 0, m0 = 0, cuc = 0, eccentricity = 0, cus = 0, a = 0, toe = 0;
    double cic = 0, omega0 = 0, cis = 0, i0 = 0, crc = 0, omega = 0, omegaDot = 0;
    uint8_t iode3 = 0;
    double idot = 0;
    double meanMotion = 0;         // rad/s
    int antiSpoof = 0;
    uint16_t fitInterval = 0;
    int codesOnL2 = 0;    // subframe 1 word 3: 1 P code, 2 C/A code
    int l2PDataFlag = 0;  // subframe 1 word 4: 1 = no data on L2 P
};

struct EPHEM_CLOCK {
    nTime referenceTime;
    int iodc = 0;
    double tgd = 0, toc = 0, af2 = 0, af1 = 0, af0 = 0;
};

class nKepler : public NEPHEMERIS {
public:
    // Fills every field from the 90 subframe bytes; 1, or 0 when the
    // transmission time or toe is not a time of week.
    int Decode(const unsigned char* subframes);
    // Where the record held no time before, the 10-bit week is resolved
    // against this time (else the latest week not after today).
    void SetWeekReference(const nTime& reference) { weekReference_ = reference; }

private:
    nTime weekReference_;
};

class nClock : public EPHEM_CLOCK {
public:
    // `reference` is the time of toe; the clock's time is toc's. 0 when toc
    // is no time of week.
    int Decode(const nTime& reference, const unsigned char* subframes);
};

// The time of toc beside the time of toe: in toe's week, unless the two lie
// more than half a week apart across a week's end. nTimeSetExcept when toc
// is no time of week.
nTime nClockTimeNear(const nTime& toeTime, double toc);

// URA index to the variance of the user range accuracy, m^2.
double nUraVariance(unsigned index);

// Base of the ephemeris decoders.
class NEphemData : public virtual nData {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 1; }

    // 1 when the subframes decode, else status -3 with an invalid "prn"
    // report (PRN and reference time keep their previous values).
    int LoadSubframes(nDataMsg& msg, int prn, const unsigned char* subframes);
    int GetKepler(NEPHEMERIS& out) const
    {
        out = kepler;
        return 1;
    }
    int GetClock(EPHEM_CLOCK& out) const
    {
        out = clock;
        return 1;
    }
    void SetWeekReference(const nTime& reference) { kepler.SetWeekReference(reference); }

    int prn = 0;
    nTime referenceTime;
    nKepler kepler;
    nClock clock;
};
