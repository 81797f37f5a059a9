#pragma once
// OEM3-style range log in its four forms: RGEA (ASCII), RGEB (binary, full
// precision), RGEC and RGED (binary, compressed 20-byte records).

#include "classlib/log/obsnav/nobs.h"

class nLogRGE : public NObs, public nSelfTst {
public:
    nLogRGE() = default;
    // Always 1; the status tells how the decode went.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

private:
    struct Observation {
        int prn = 0;
        double pseudorange = 0, psrStd = 0, carrierPhase = 0, adrStd = 0;
        double doppler = 0, cToNo = 0, lockTime = 0;
        unsigned status = 0;
    };
    enum Form { kRGEA, kRGEB, kRGEC, kRGED };

    // Stores one observation; 0 when it was dropped (reported).
    int Store(nDataMsg& msg, int i, Observation o, bool compressed);
};
