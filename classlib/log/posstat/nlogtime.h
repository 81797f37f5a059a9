#pragma once
// OEM4 TIME log: the receiver clock model, its offset and the UTC date and
// time.

#include <cstdint>

#include "classlib/log/oem4hdr/noem4hdr.h"

class NOEM4ClkModel : public virtual nData {
public:
    enum Status { kValid = 0, kConverging = 1, kIterating = 2, kInvalid = 3, kError = 4 };

    int Decode(nDataMsg&, const unsigned char*) override { return 0; }
    void SetClockModelStatus(nDataMsg& msg, int value, int field);
    void SetClockModelStatus(nDataMsg& msg, const char* keyword, int field);

    int clockModelSet = 0;
    int clockModelStatus = kValid;
};

class NLogTIME : public NOEM4ClkModel, public virtual NOem4Hdr {
public:
    // Body of the receivers' layout; the gapped layout has 8 bytes more.
    static constexpr int kBodyLength = 44;

    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    double clockOffset = 0.0;
    double offsetStdDev = 0.0;
    double utcOffset = 0.0;
    int32_t utcYear = 0;
    uint8_t utcMonth = 0, utcDay = 0, utcHour = 0, utcMinute = 0;
    int32_t utcMilliseconds = 0;
    int utcStatus = 0;
    // Set only from a log whose UTC status is valid; during a leap second it
    // keeps the time of the log before.
    nTime utcTime;

private:
    void SetUtcTime(nDataMsg& msg);
};
