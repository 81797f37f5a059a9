/*
 * Declares the almanac parser that starts at the Pellion data, offers the probe one log kind and
 * converts its logs.
 */
#pragma once
// Almanac parser of Pellion receiver files.

#include "indep/almanac/factory/paralmab.h"

class VAlmanacPellionParser : public VAlmanacAbstractParser {
public:
    explicit VAlmanacPellionParser(std::unique_ptr<std::istream> stream);

    static const VAlmanacSignature& Signature();

protected:
    std::vector<VLogMaskStruct> ProbeMasks() const override;
    void Convert(const VLogData& log, VAlmanacStruct& record) const override;
};
