#pragma once
// One epoch of the observation file: the epoch line with its satellite list,
// continuation lines past 12 satellites, and one record per satellite in the
// observation types the header announced.

#include <string>

#include "classlib/gnss/nmodel.h"
#include "kestrova/convert/rinextext.h"

namespace kestrova {

struct ObsEpochLayout {
    bool dualFrequency = false;
    bool gpsOnly = false;
    bool noC2 = false;
    // Whether D1 (and D2) are among the types.
    bool doppler = true;
};

// Whether a satellite's records belong in the file.
bool IsWrittenSatellite(int satellite, bool gpsOnly);

// Appends the epoch (time flag 0) to `out`. Satellites not written (see
// IsWrittenSatellite) are left out of both the count and the records.
void FormatObsEpoch(std::string& out, const NReceiverEpoch& epoch, const ObsEpochLayout& layout);

// The line of an event record (flags 2 and 3) followed by `records` lines.
void FormatEventLine(std::string& out, const NGPSTime& time, int flag, int records);

// `value` with three decimals right-aligned in 14 characters; a value too
// wide for the field is left blank (RINEX's "not observed").
void AppendFixed14_3(std::string& out, double value);

// The kinds of value a record may carry; the L2 code is C2 or P2 by its kind
// (with "no C2" every L2 code is written as P2).
enum ObsValueKind : int { kValueL1, kValueL2, kValueC1, kValueC2, kValueP2, kValueD1, kValueD2, kValueKinds };
// Adds one to every kind the measurement gives a value for (neither blank
// nor 0.000 when written).
void CountObsValues(const NSatMeas& m, int32_t counts[kValueKinds]);

}  // namespace kestrova
