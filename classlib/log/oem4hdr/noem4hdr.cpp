/*
 * Reads the header of a binary or ASCII log into one set of fields, choosing the form by the first
 * byte. Both paths share the helpers for time status and time, and pass the receiver status word
 * to the inherited reporters. Time status must come before that word, because the first
 * fine-steering log replaces the clock-model reporter that the word then drives. Fields, reporters
 * and latches live on between Decode calls, so one object should follow one sequence of logs.
 */
#include "classlib/log/oem4hdr/noem4hdr.h"

#include <cstring>

#include "classlib/base/bytefield.h"
#include "classlib/base/hextext.h"
#include "classlib/log/oem4hdr/noem4fields.h"

namespace {

// The stored code and the binary value are separate columns because they differ for two rows:
// binary 60 is USER, stored as 40, and binary 40 is USERADJUSTING, stored as 60.
struct TimeStatusRow {
    const char* name;
    int code;
    unsigned binary;
};

constexpr TimeStatusRow kTimeStatus[] = {
    {"UNKNOWN", kTsUnknown, 20},
    {"USER", kTsUser, 60},
    {"USERADJUSTING", kTsUserAdjusting, 40},
    {"COARSEADJUSTING", kTsCoarseAdjusting, 80},
    {"COARSE", kTsCoarse, 100},
    {"COARSESTEERING", kTsCoarseSteering, 120},
    {"FREEWHEELING", kTsFreewheeling, 130},
    {"FINEADJUSTING", kTsFineAdjusting, 140},
    {"FINE", kTsFine, 160},
    {"FINESTEERING", kTsFineSteering, 180},
    {"SATTIME", kTsSatTime, 200},
};

struct PortRow {
    const char* name;
    int code;
    bool numbered;  // "NAME_" followed by a number adds it to the code
};

// The "_ALL" names must stay ahead of the numbered rows: "COM1_ALL" would otherwise match COM1 as
// "NAME_" with no number and give 32 instead of 1.
constexpr PortRow kPorts[] = {
    {"NO_PORTS", 0, false},     {"COM1_ALL", 1, false}, {"COM2_ALL", 2, false},
    {"COM3_ALL", 3, false},     {"USB_ALL", 4, false},  {"THISPORT_ALL", 6, false},
    {"ALL_PORTS", 8, false},    {"COM1", 32, true},     {"COM2", 64, true},
    {"COM3", 96, true},         {"USB", 128, true},     {"THISPORT", 192, true},
};

}  // namespace

int NOem4Hdr::PortFromName(const char* name)
{
    const NString text(name ? name : "");
    for (const PortRow& row : kPorts) {
        if (text == row.name)
            return row.code;
        if (row.numbered) {
            // "NAME_" and a number; no string is made per row, as every text header asks.
            const int n = static_cast<int>(std::strlen(row.name));
            // "COM2_5" gives 64 + 5 = 69; a suffix without a leading number adds 0.
            if (text.Length() > n && text.CompareAt(row.name, 0, n) && text.Chars()[n] == '_')
                return row.code + nLeadingLong(text.Chars(n + 1));
        }
    }
    return -1;
}

int NOem4Hdr::TimeStatusFromName(const char* name)
{
    const NString text(name ? name : "");
    for (const TimeStatusRow& row : kTimeStatus)
        if (text == row.name)
            return row.code;
    return -1;
}

int NOem4Hdr::TimeStatusFromBinary(unsigned value)
{
    for (const TimeStatusRow& row : kTimeStatus)
        if (row.binary == value)
            return row.code;
    return -1;
}

int NOem4Hdr::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    // Stays 0, the value for no body, if the decoding throws before it returns.
    int body = 0;
    RunGuarded(msg,
               [&] { body = raw[0] == 0xAA ? DecodeBinary(msg, raw) : DecodeAscii(msg, raw); });
    MonitorIdleTime(msg);
    return body;
}

int NOem4Hdr::DecodeBinary(nDataMsg& msg, const unsigned char* raw)
{
    // Only a whole OEM4-style header is read.
    if (raw[1] != 0x44 || raw[2] != 0x12) {
        InvalidField(msg, 1, "Header", "sync");
        return 0;
    }
    // Checked before any field is read, so a log under 32 bytes changes none of them.
    if (nMessageLength(raw) < kBinaryHeaderLength + 4) {
        NotEnoughFields(msg);
        return 0;
    }
    responseFlag = (raw[6] & 0x80) ? 1 : 0;
    portCode = raw[7];
    messageLength = nLeU16(raw + 8);
    sequenceNumber = nLeU16(raw + 10);
    // The byte counts half percents: 25 is 12.5% idle.
    idleTime = raw[12] * 0.5;
    SetTimeStatus(msg, TimeStatusFromBinary(raw[13]));
    // The header carries milliseconds, the time setter takes seconds: 345600000 becomes 345600.
    SetHeaderTime(msg, nLeU16(raw + 14), nLeU32(raw + 16) * 0.001);
    NSelfTstOem4::Update(msg, nLeU32(raw + 20));
    reserved = nLeU16(raw + 24);
    softwareVersion = nLeU16(raw + 26);
    return kBinaryHeaderLength;
}

int NOem4Hdr::DecodeAscii(nDataMsg& msg, const unsigned char* raw)
{
    // The header ends at the first ";": a header short of fields must not
    // take its values from the body.
    const char* text = reinterpret_cast<const char*>(raw);
    const size_t length = strnlen(text, NOem4Fields::kMaxText);
    const char* semicolon = static_cast<const char*>(std::memchr(text, ';', length));
    // Without a semicolon the split runs to the end of the text, and the body is then located by
    // the end of field 9.
    const int headerLength = semicolon ? static_cast<int>(semicolon - text) : NOem4Fields::kMaxText;
    const NOem4Fields f(raw, 0, headerLength);
    // A header short of fields keeps what it read up to the first missing
    // one (field 0 is the log's name).
    const int fields = f.Count();
    if (fields > 1) {
        const int port = PortFromName(f[1]);
        if (port < 0)
            InvalidField(msg, 1, "Header: Port", "port name");
        else
            portCode = port;
    }
    if (fields > 2)
        sequenceNumber = static_cast<uint32_t>(nLeadingLong(f[2]));
    if (fields > 3)
        idleTime = nLeadingDouble(f[3]);
    if (fields > 4)
        SetTimeStatus(msg, TimeStatusFromName(f[4]));
    // Week and seconds are set together, so a header that ends after the week leaves the time
    // untouched.
    if (fields > 6)
        SetHeaderTime(msg, nLeadingLong(f[5]), nLeadingDouble(f[6]));
    if (fields > 7)
        NSelfTstOem4::Update(msg, HexToInt(f[7]));
    if (fields > 8)
        reserved = HexToInt(f[8]);
    if (fields < kAsciiHeaderFields) {
        NotEnoughFields(msg);
        return 0;
    }
    softwareVersion = static_cast<uint32_t>(nLeadingLong(f[9]));
    // One past the semicolon, so a semicolon at index 80 puts the body at 81.
    return semicolon ? headerLength + 1 : f.End(kAsciiHeaderFields - 1);
}

void NOem4Hdr::SetTimeStatus(nDataMsg& msg, int code)
{
    // An unknown status is reported and the previous timeStatus kept.
    if (code < 0) {
        InvalidField(msg, 1, "Header: TimeStatus", "GPS Time Status");
        return;
    }
    // The first fine-steering log turns the clock-model reporter into one
    // that calls a model lost after fine steering an error.
    if (code == kTsFineSteering && !clockModelSwitchDone) {
        NBitSequence& clock = Reporter(kClockModelBit);
        // Reset makes this log's clock bit a first sighting. If it is clear, nothing is said and
        // the next invalid model lands in state 3, the severity 3 text; without Reset the old
        // state would decide which text comes next.
        clock.Reset();
        clock.Setup(1, "clock model invalid", 1, "clock model valid", 3, "clock model invalid");
        clockModelSwitchDone = 1;
    }
    timeStatus = code;
}

void NOem4Hdr::SetHeaderTime(nDataMsg& msg, int week, double seconds)
{
    // Caught here so that a bad time costs only the time: the status word and the fields after it
    // are still read.
    try {
        SetTimeFullWeek(week, seconds);
    } catch (const nTimeSetExcept& e) {
        InvalidField(msg, 1, "Header: time", "%s", e.Message().c_str());
    }
}

// Each latch holds back a repeat of its low message until the matching recovery is reported. The
// two checks are independent, so one call can add two messages: idle 4 reports 5% or less, and a
// following 7 reports both 10% or less and greater than 5%.
void NOem4Hdr::MonitorIdleTime(nDataMsg& msg)
{
    idleStatistics.Add(idleTime);
    if (!(idleTime > 5) && !veryLowIdleLatch) {
        msg.Add(3, "Header: CPU Idle Time is 5% or less");
        veryLowIdleLatch = 1;
    } else if (!(idleTime > 10) && !lowIdleLatch) {
        msg.Add(2, "Header: CPU Idle Time is 10% or less");
        lowIdleLatch = 1;
    }
    // One recovery per call, the 5% one first: with both latches set, an idle time of 12 clears
    // the very low latch now and the 10% latch on the next log above 10.
    if (idleTime > 5 && veryLowIdleLatch) {
        msg.Add(1, "Header: CPU Idle Time is greater than 5%");
        veryLowIdleLatch = 0;
    } else if (idleTime > 10 && lowIdleLatch) {
        msg.Add(1, "Header: CPU Idle Time is greater than 10%");
        lowIdleLatch = 0;
    }
}
