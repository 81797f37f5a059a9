#pragma once
// Zeiss ZEPHB log: the raw GPS navigation subframes 1-3 of one satellite.

#include "classlib/log/obsnav/nephem.h"

class nLogZEPH : public NEphemData {
public:
    static constexpr int kLength = 118;

    // The PRN when the message's ephemeris is now held, else 0.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    // The log time bytes of the last message, as received.
    unsigned char timeBytes[12] = {};
};
