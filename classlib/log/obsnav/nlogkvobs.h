#pragma once
// The suite's own binary observation log in its three variants: full L1/L2
// records (id 20001), L1 records (10001) and L1 records of the mapping
// product with the time in hundredths of a second (10000). Every variant is
// kept as the 93-byte full record.

#include <cstdint>

#include "classlib/log/ntlog.h"

class nLogKVOBS : public nTLog {
public:
    static constexpr int kMaxSatellites = 72;
    static constexpr int kRecordSize = 93;

    // Always 1. Other message ids and ASCII text leave the decoder as it was.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    // Record i, 0 <= i < count (not checked).
    int GetSatellite(int i) const { return records[i][0]; }
    double GetL1Range(int i) const;
    double GetL2Range(int i) const;
    double GetL1RangeStd(int i) const;
    double GetL2RangeStd(int i) const;
    double GetL1Phase(int i) const;
    double GetL2Phase(int i) const;
    double GetL1Doppler(int i) const;
    double GetL2Doppler(int i) const;
    unsigned char GetFlags(int i) const { return records[i][49]; }
    int GetFrequencyCount(int i) const { return records[i][92]; }

    unsigned char records[kMaxSatellites][kRecordSize] = {};
    int variant = 0;
    uint8_t count = 0;
    uint16_t week = 0;
    int32_t timeOfWeek = 0;  // ms

private:
    // Takes n as the count when the records fit the table and the message;
    // else count 0 (reported unless n is 0).
    int AcceptCount(nDataMsg& msg, int n, int needed, int32_t length);
    void DecodeL1Records(const unsigned char* raw, bool mapping);
};
