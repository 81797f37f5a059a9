#pragma once
// OEM4-style ephemeris logs: RAWEPHEM (raw GPS subframes 1-3), GPSEPHEM (the
// same ephemeris as numbers), GLORAWEPHEM (not decoded), GLOEPHEMERIS and
// GLOCLOCK (GLONASS records as numbers).

#include <cstdint>

#include "classlib/log/obsnav/nephem.h"
#include "classlib/log/oem4hdr/noem4hdr.h"

class NLogRAWEPHEM : public NEphemData, public virtual NOem4Hdr {
public:
    // The header's sequence number.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
};

// The receiver's decoded GPS ephemeris: angles in radians, the semi-major
// axis in metres, full weeks. The log carries neither the codes on L2, the L2
// P flag nor the fit interval flag: they stay 0.
class NLogGPSEPHEM : public NEphemData, public virtual NOem4Hdr {
public:
    // The header's sequence number. A record whose times are no times of
    // week, whose health or issues of data pass their broadcast widths, or
    // whose reals are not finite (or the semi-major axis not above 0) is
    // refused (status -3) and the last good ephemeris kept.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
};

class nLogGLORAWEPHEM : public NEphemData, public virtual NOem4Hdr {
public:
    // Not decoded: 0, nothing changes.
    int Decode(nDataMsg&, const unsigned char*) override { return 0; }
};

// The GLONASS ephemeris of one satellite, member for member as the log
// carries it, except that slot holds PRN - 37.
struct NGloEphemeris {
    int16_t slot = 0;
    uint16_t frequencyChannel = 0;  // k + 7
    uint8_t byte1 = 0, byte2 = 0;
    uint16_t week = 0;
    uint32_t timeOfWeekMs = 0;
    uint32_t timeOffset = 0;        // s
    uint16_t halfWord1 = 0;
    uint8_t byte3 = 0, byte4 = 0;
    uint32_t word1 = 0;
    uint32_t health = 0;
    double position[3] = {};        // m
    double velocity[3] = {};        // m/s
    double acceleration[3] = {};    // m/s^2
    double tau = 0;                 // s
    double double1 = 0;
    double gamma = 0;
    uint32_t word2 = 0, word3 = 0, word4 = 0, word5 = 0, word6 = 0;
};

class nLogGLOEPHEMERIS : public virtual NOem4Hdr {
public:
    // 1.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
    NGloEphemeris record;
};

// GLONASS clock and time offsets.
struct NGloClock {
    uint32_t word1 = 0;
    double double1 = 0, double2 = 0;
    uint8_t byte1 = 0;
    int32_t value24 = 0;             // 24-bit unsigned value
    double double3 = 0;
    uint16_t glonassDay = 0;         // day within the four-year interval
    double timeCorrection = 0;       // negative of the value in the log
    double double4 = 0, double5 = 0;
    uint8_t byte2 = 0;
};

class nLogGLOCLOCK : public virtual NOem4Hdr {
public:
    // 1.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
    NGloClock record;
};
