#pragma once
// The decoded almanac logs of the OEM3-style family: "$ALMA" text and binary
// message 18, one satellite per log.

#include <memory>

#include "indep/parser/parlogab/almcheck.h"
#include "indep/parser/parlogab/parlogab.h"

class VLogDataVavUzod : public VLogData {
public:
    VLogDataVavUzod(int kind, int logType);
};

// Every almanac log of the family hands out its satellites through these fields.
class VLogDataVavUzodAlmAbs : public VLogDataVavUzod {
public:
    using VLogDataVavUzod::VLogDataVavUzod;
    const VGpsAlmanacFields& Fields() const { return fields_; }

protected:
    VGpsAlmanacFields fields_;
};

class VLogDataVavUzodAlm : public VLogDataVavUzodAlmAbs {
public:
    VLogDataVavUzodAlm(int kind, const char* record, int length);

private:
    bool DecodeText(const char* record);
    bool DecodeBinary(const char* record, int length);
};

// A record that failed its checksum.
class VXLogDataVavUzod : public VXLogData {
public:
    VXLogDataVavUzod(int logType, int kind, int reason) : VXLogData(logType, kind, 1), reason(reason) {}
    int reason;
};

// Text and binary records must pass their checksum, or VXLogDataVavUzod is thrown.
void vCheckVavUzodChecksum(int logType, int kind, const char* record, int length);

std::unique_ptr<VLogData> vCreateVavUzodAlm(int kind, const char* record, int length);
