/*
 * Declares the log classes in three layers: one for the family, one holding the decoded fields
 * that Fields hands out, and one that fills them from a record.
 */
#pragma once
// The Pellion almanac message: 83 bytes, little-endian, one satellite.

#include <memory>

#include "indep/parser/parlogab/almcheck.h"
#include "indep/parser/parlogab/parlogab.h"

class VLogDataPellion : public VLogData {
public:
    VLogDataPellion(int kind, int logType);
};

class VLogDataPellionAlmAbs : public VLogDataPellion {
public:
    using VLogDataPellion::VLogDataPellion;
    const VGpsAlmanacFields& Fields() const { return fields_; }

protected:
    VGpsAlmanacFields fields_;
};

class VLogDataPellionAlm : public VLogDataPellionAlmAbs {
public:
    // Four frame bytes and the 79 that the length byte must give.
    static constexpr int kMessageSize = 83;
    VLogDataPellionAlm(int kind, const char* record, int length);
};

std::unique_ptr<VLogData> vCreatePellionAlm(int kind, const char* record, int length);
