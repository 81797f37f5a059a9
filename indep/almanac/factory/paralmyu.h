#pragma once
// Almanac parser of YUMA text almanacs.

#include "indep/almanac/factory/paralmab.h"

class VAlmanacYumaParser : public VAlmanacAbstractParser {
public:
    explicit VAlmanacYumaParser(std::unique_ptr<std::istream> stream);

    static const VAlmanacSignature& Signature();

protected:
    std::vector<VLogMaskStruct> ProbeMasks() const override;
    void Convert(const VLogData& log, VAlmanacStruct& record) const override;
};
