#pragma once
// Almanac parser of HLQ almanac files; the file's header must be valid before its almanac block is looked at.

#include "indep/almanac/factory/paralmab.h"

class VAlmanacHLQParser : public VAlmanacAbstractParser {
public:
    explicit VAlmanacHLQParser(std::unique_ptr<std::istream> stream);

    bool Probe() override;

protected:
    std::vector<VLogMaskStruct> ProbeMasks() const override;
    void Convert(const VLogData& log, VAlmanacStruct& record) const override;
};
