#pragma once
// Almanac parser of OEM3-style VavUzod logs ($ALMA/$RASA text, messages 18/66).

#include "indep/almanac/factory/paralmab.h"

class VAlmanacVavUzodParser : public VAlmanacAbstractParser {
public:
    explicit VAlmanacVavUzodParser(std::unique_ptr<std::istream> stream);

    static const VAlmanacSignature& Signature();

protected:
    std::vector<VLogMaskStruct> ProbeMasks() const override;
    void Convert(const VLogData& log, VAlmanacStruct& record) const override;
};
