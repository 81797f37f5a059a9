#pragma once
// OEM3-style ephemeris logs: REP (raw GPS subframes 1-3 of one satellite)
// and GEP (one GLONASS ephemeris as numbers), ASCII or binary.

#include "classlib/log/obsnav/nephem.h"
#include "classlib/log/obsnav/ngloeph.h"

class nLogREP : public NEphemData {
public:
    // The PRN (1..141) when the ephemeris was loaded, else 0.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
};

N_DECLARE_EXCEPT(nXLogGEP, nExcept);

class nLogGEP : public nGloEphData {
public:
    // 1; raises nXLogGEP "Wrong record type" for a binary log other than GEPB.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
};
