#pragma once
// Zeiss ZMESB measurement log: the code and carrier measurements of all
// tracked channels at one epoch, binary only, in the OEM3-style framing.

#include "classlib/log/obsnav/nobs.h"

class nLogZMES : public NObs {
public:
    static constexpr int32_t kMessageId = 201;

    // Always 1; the status tells how the decode went. A message other than
    // ZMESB is taken as a log without observations.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
    // 1 when 0 <= n <= 72, else an invalid-field report and 0.
    int CheckObsCount(nDataMsg& msg, int n);
};
