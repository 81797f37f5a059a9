#pragma once
// An Ashtech U-file almanac record ("AREC"): the HLQ record layout behind a
// 4-byte tag, followed by the PRN.

#include <memory>

#include "indep/parser/parlogab/almcheck.h"
#include "indep/parser/parlogab/parlogab.h"

class VLogDataUFO : public VLogData {
public:
    VLogDataUFO(int kind, int logType);
};

class VLogDataUFOAlmAbs : public VLogDataUFO {
public:
    using VLogDataUFO::VLogDataUFO;
    const VGpsAlmanacFields& Fields() const { return fields_; }

protected:
    VGpsAlmanacFields fields_;
};

class VLogDataUFOAlm : public VLogDataUFOAlmAbs {
public:
    VLogDataUFOAlm(int kind, const char* record, int length);
};

std::unique_ptr<VLogData> vCreateUFOAlm(int kind, const char* record, int length);
