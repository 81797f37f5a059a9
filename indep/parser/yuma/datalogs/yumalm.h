#pragma once
// A YUMA almanac record: one satellite, its fields found by their labels.

#include <memory>

#include "indep/parser/parlogab/almcheck.h"
#include "indep/parser/parlogab/parlogab.h"

class VLogDataYumaAlmAbs : public VLogData {
public:
    explicit VLogDataYumaAlmAbs(int kind);
    const VGpsAlmanacFields& Fields() const { return fields_; }

protected:
    VGpsAlmanacFields fields_;
};

class VLogDataYumaGPSAlm : public VLogDataYumaAlmAbs {
public:
    VLogDataYumaGPSAlm(int kind, const char* record, int length);
};

std::unique_ptr<VLogData> vCreateYumaGPSAlm(int kind, const char* record, int length);
