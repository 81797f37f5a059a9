#pragma once
// Almanac parser of YUMA text almanacs.

#include "indep/almanac/factory/paralmab.h"

class VAlmanacYumaParser : public VAlmanacAbstractParser {
public:
    explicit VAlmanacYumaParser(std::unique_ptr<std::istream> stream);

    static const VAlmanacSignature& Signature();
    // From the record's header line ("... ALMANAC FOR PRN-05 ...") or its ID line.
    std::string DamagedSatellite(std::string_view bytes, int64_t offset) const override;

protected:
    std::vector<VLogMaskStruct> ProbeMasks() const override;
    void Convert(const VLogData& log, VAlmanacStruct& record) const override;
};
