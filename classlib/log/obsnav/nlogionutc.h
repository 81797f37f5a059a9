#pragma once
// OEM4-style IONUTC log: the ionosphere and UTC models in one message, each
// with its own decode status.

#include <cstdint>

#include "classlib/log/obsnav/nionutc.h"
#include "classlib/log/oem4hdr/noem4hdr.h"

class NLogIONUTC : public virtual NOem4Hdr {
public:
    // 1. The ionosphere status is -3 when the log has no UTC week (WNt 0):
    // its coefficients are then not to be used.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    // The two models, each with the status of its own part of the log.
    nIon ion;
    nUtc utc;
    int32_t lastWord = 0;  // kept, not interpreted
};
