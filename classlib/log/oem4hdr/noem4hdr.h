#pragma once
// The header shared by every OEM4-style log, in binary (28 bytes after the
// sync AA 44 12) and ASCII ("#NAME,port,...;") form. Every OEM4 decoder has
// it as a virtual base and calls its Decode first; the header writes the log
// time into the decoder's nTLog and watches the receiver status word and the
// CPU idle time from log to log.

#include <cstdint>

#include "classlib/log/ntlog.h"
#include "classlib/log/oem4hdr/nbitsequence.h"
#include "classlib/log/oem4hdr/nstat.h"

// Time status codes as stored (ASCII keywords map to these).
enum Oem4TimeStatus {
    kTsUnknown = 20,
    kTsUser = 40,
    kTsUserAdjusting = 60,
    kTsCoarseAdjusting = 80,
    kTsCoarse = 100,
    kTsCoarseSteering = 120,
    kTsFreewheeling = 130,
    kTsFineAdjusting = 140,
    kTsFine = 160,
    kTsFineSteering = 180,
    kTsSatTime = 200,
};

class NOem4Hdr : public NSelfTstOem4, public virtual nTLog, public virtual nData {
public:
    static constexpr int kBinaryHeaderLength = 28;
    // Name, port, sequence, idle time, time status, week, seconds, receiver
    // status, reserved, software version.
    static constexpr int kAsciiHeaderFields = 10;

    NOem4Hdr() = default;

    // Clears msg, sets the status to 0, decodes the header and returns where
    // the body begins: 28 for a binary log, the index of the first body
    // character of an ASCII log, 0 when the header is short (or, in binary,
    // not an OEM4-style header).
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    // False when Decode returned 0 (a short or foreign header): where the
    // body begins is not known, so nothing of it is read.
    static bool HasBody(int body) { return body > 0; }

    // Code of an ASCII port name, -1 when it names no port.
    static int PortFromName(const char* name);
    // Stored code of an ASCII time-status keyword, -1 when unknown.
    static int TimeStatusFromName(const char* name);
    // Stored code of a binary time-status value, -1 when unknown.
    static int TimeStatusFromBinary(unsigned value);

    int lowIdleLatch = 0;
    int veryLowIdleLatch = 0;
    int clockModelSwitchDone = 0;
    int responseFlag = 0;
    int portCode = 192;
    uint16_t messageLength = 0;
    int timeStatus = kTsUnknown;
    uint32_t reserved = 0;
    uint32_t softwareVersion = 0;
    uint32_t sequenceNumber = 0;
    double idleTime = 0.0;
    nStat idleStatistics;

private:
    int DecodeBinary(nDataMsg& msg, const unsigned char* raw);
    int DecodeAscii(nDataMsg& msg, const unsigned char* raw);
    void SetTimeStatus(nDataMsg& msg, int code);
    void SetHeaderTime(nDataMsg& msg, int week, double seconds);
    void MonitorIdleTime(nDataMsg& msg);
};
