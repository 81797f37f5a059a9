#pragma once
// The receiver header's epoch span as the raw readers fill it: the first
// and the last epoch the receiver reads, (week 4000, 604799 s) and
// (week 0, 0 s) when it reads none. The receiver is left at its last epoch.

#include "classlib/gnss/nmodel.h"

namespace kestrova {

inline void ReadEpochSpan(NReceiver& receiver, NReceiverHeader& header)
{
    header.firstEpoch = NGPSTime(4000, 604799);
    header.lastEpoch = NGPSTime();
    NReceiverEpoch e;
    if (receiver.ReadEpoch(kReadFirst, e) && e.time < header.firstEpoch)
        header.firstEpoch = e.time;
    if (receiver.ReadEpoch(kReadLast, e) && e.time > header.lastEpoch)
        header.lastEpoch = e.time;
}

}  // namespace kestrova
