/*
 * Declares the almanac parser that reads U-file logs of one kind and converts their fields to
 * almanac records.
 */
#pragma once
// Almanac parser of Ashtech U-files.

#include "indep/almanac/factory/paralmab.h"

class VAlmanacUFOParser : public VAlmanacAbstractParser {
public:
    explicit VAlmanacUFOParser(std::unique_ptr<std::istream> stream);

    static const VAlmanacSignature& Signature();

protected:
    std::vector<VLogMaskStruct> ProbeMasks() const override;
    void Convert(const VLogData& log, VAlmanacStruct& record) const override;
};
