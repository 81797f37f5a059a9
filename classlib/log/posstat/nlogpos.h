#pragma once
// OEM3-style position logs: POS (computed position), MKP (position at a mark
// event, same layout) and PXY (cartesian position).

#include "classlib/log/posstat/nloc.h"

class nLogPOS : public nGPSLoc {
public:
    // Total length of the receivers' layout; the gapped layout has 4 bytes more.
    static constexpr int kLength = 88;

    int Decode(nDataMsg& msg, const unsigned char* raw) override;

protected:
    int DecodePosition(nDataMsg& msg, const unsigned char* raw, bool fixedGeoid);
};

class nLogMKP : public nLogPOS {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override { return DecodePosition(msg, raw, false); }
};

class NLogPXY : public nGPSLoc {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    int fixStatus = 0;
};
