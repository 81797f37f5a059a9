/*
 * Checks a binary ephemeris message and passes its subframes on to be loaded. The sync bytes,
 * length and satellite number are tested in turn, and the first failure returns 0.
 */
#include "classlib/log/posstat/nlogzeph.h"

#include <cstring>

#include "classlib/base/bytefield.h"

int nLogZEPH::Decode(nDataMsg& msg, const unsigned char* raw)
{
    if (raw[0] != 0xAA || raw[1] != 0x44 || raw[2] != 0x11)
        return 0;
    // Each decode tells its own outcome.
    SetStatus(N_DECODED);
    if (nMessageLength(raw) < kLength) {
        NotEnoughFields(msg);
        return 0;
    }
    std::memcpy(timeBytes, raw + 12, sizeof timeBytes);
    const int newPrn = nLeI32(raw + 24);
    if (newPrn < 1 || newPrn > 141) {
        InvalidField(msg, 2, "prn", "value of %i", newPrn);
        return 0;
    }
    int result = 0;
    // The 90 bytes from 28 to 118 hold three subframes of 30 bytes each.
    RunGuarded(msg, [&] { result = LoadSubframes(msg, newPrn, raw + 28) ? newPrn : 0; });
    return result;
}
