#pragma once
// Zeiss receiver logs in the OEM3-style binary framing: ZPOSB (position),
// ZCFGB (receiver configuration) and ZSTNB (station).

#include <cstdint>
#include <string>

#include "classlib/log/posstat/nloc.h"

class nLogZPOS : public nGPSLoc, public nSelfTst {
public:
    static constexpr int kLength = 80;

    nLogZPOS() { datumId = 61; }
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    int32_t values[4] = {};
};

class NLogZCFG : public virtual nData {
public:
    static constexpr int kShortText = 5;
    static constexpr int kLongText = 80;
    static constexpr int kSkipped = 64;
    static constexpr int kLength = 270;

    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    // Text 1 is the receiver number.
    std::string texts[6];
    int values[7] = {};
};

class NLogZSTN : public virtual nTLog {
public:
    static constexpr int kNameWidth = 5;
    static constexpr int kDescriptionWidth = 36;
    static constexpr int kLength = 69;

    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    // The single-precision antenna height, m, bits as received.
    uint32_t antennaHeightBits = 0;
    float AntennaHeight() const;
    std::string stationName;
    std::string description;
};
