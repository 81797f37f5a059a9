#pragma once
// OEM3-style RTK position logs: PRTK (computed RTK position) and RTK (the
// time-matched RTK position), on the RTK position-log base.

#include <cstdint>

#include "classlib/log/posstat/nloc.h"

class nRTKLoc : public nGPSLoc {
public:
    nRtkStatus rtkStatus;
    nPositionType positionType;
    uint32_t rtkSatellites = 0;
    uint32_t l1l2RtkSatellites = 0;

protected:
    // How the two logs differ.
    struct Layout {
        bool hasLag;            // PRTK carries the differential lag
        int gappedLength;       // total length of the gapped layout
        int first;              // field number of the first field after the time
        int maxSatellites;
        double undulationLow, undulationHigh;
        const char* lastName;   // "CPU idle" or "dynamics mode"
        int lastLow, lastHigh;
    };
    int DecodeRtk(nDataMsg& msg, const unsigned char* raw, const Layout& layout, int32_t& last);
};

class nLogPRTK : public nRTKLoc {
public:
    static constexpr int kLength = 124;
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
    int32_t cpuIdle = 0;
};

class nLogRTK : public nRTKLoc {
public:
    static constexpr int kLength = 116;
    static constexpr int32_t kMessageId = 61;
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
    int32_t dynamicsMode = 0;
};
