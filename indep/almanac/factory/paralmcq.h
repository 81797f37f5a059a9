#pragma once
// Almanac parser of OEM4-style CorvaleQ logs, the only source of GLONASS almanac records.

#include "indep/almanac/factory/paralmab.h"

class VAlmanacCorvaleQParser : public VAlmanacAbstractParser {
public:
    explicit VAlmanacCorvaleQParser(std::unique_ptr<std::istream> stream);

    static const VAlmanacSignature& Signature();

protected:
    std::vector<VLogMaskStruct> ProbeMasks() const override;
    void Convert(const VLogData& log, VAlmanacStruct& record) const override;
};
