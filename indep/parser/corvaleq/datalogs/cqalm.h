#pragma once
// The OEM4-style almanac logs: "#ALMANACA" text and binary message 73 (GPS),
// binary message 718 (GLONASS). Each holds many satellites, which the log
// object hands out in the order of the log, skipping those that fail the check.

#include <memory>
#include <vector>

#include "indep/parser/parlogab/almcheck.h"
#include "indep/parser/parlogab/parlogab.h"

struct VGlonassAlmanacFields {
    int32_t referenceWeek = 0;       // 0 in a GPS entry
    uint32_t referenceTimeMs = 0;
    int32_t slot = 0;                // 1-24
    int32_t number = 0;              // slot + 37
    int32_t frequencyChannel = 0;
    int32_t satelliteType = 0;
    int32_t health = 0;
    double tLambda = 0, lambda = 0, deltaI = 0, epsilon = 0, omega = 0, deltaT = 0, deltaTDot = 0, tau = 0;
};

struct VCorvaleQEntry {
    VGpsAlmanacFields gps;           // inclination holds delta-i + 0.3 pi
    bool antiSpoofing = false;
    VGlonassAlmanacFields glonass;
};

// A text or binary log that fails its CRC.
class VXLogDataCorvaleQ : public VXLogData {
public:
    VXLogDataCorvaleQ(int logType, int kind, int reason) : VXLogData(logType, kind, 9), reason(reason) {}
    int reason;
};

bool vCorvaleQTextCrcOk(const char* record);

class VLogDataCorvaleQ : public VLogData {
public:
    VLogDataCorvaleQ(int kind, int logType);
};

class VLogDataCorvaleQAlmAbs : public VLogDataCorvaleQ {
public:
    using VLogDataCorvaleQ::VLogDataCorvaleQ;
    const VCorvaleQEntry& Entry() const { return entry_; }

protected:
    VCorvaleQEntry entry_;
};

class VLogDataCorvaleQAlm : public VLogDataCorvaleQAlmAbs {
public:
    static constexpr size_t kMaxEntries = 61;

    VLogDataCorvaleQAlm(int kind, const char* record, int length);
    bool Next() override;

private:
    void DecodeText(const char* record);
    void DecodeBinary(const char* record, int length);
    bool HandOut();

    std::vector<VCorvaleQEntry> table_;
    size_t cursor_ = 0;
};

std::unique_ptr<VLogData> vCreateCorvaleQAlm(int kind, const char* record, int length);
