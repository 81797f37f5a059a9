/*
 * Joins the shared almanac parser to a VLogParserUFO: the probe is offered one log kind, and the
 * GPS fields of each such log go into the almanac record.
 */
#include "indep/almanac/factory/paralmuf.h"

#include <utility>

#include "indep/except/pointer.h"
#include "indep/parser/ufo/datalogs/ufoalm.h"
#include "indep/parser/ufo/parufo.h"

VAlmanacUFOParser::VAlmanacUFOParser(std::unique_ptr<std::istream> stream)
    : VAlmanacAbstractParser(std::move(stream)) {
    // The argument was moved into the base class above, so the stream is reached through Stream().
    SetLogParser(std::make_unique<VLogParserUFO>(Stream(), 0, VLogParserAbstract::kNoPosition));
}

const VAlmanacSignature& VAlmanacUFOParser::Signature() {
    static const VAlmanacSignature signature{{"AREC"}};
    return signature;
}

std::vector<VLogMaskStruct> VAlmanacUFOParser::ProbeMasks() const {
    return {{kUfoLogAlmanac, kUfoKind}};
}

void VAlmanacUFOParser::Convert(const VLogData& log, VAlmanacStruct& record) const {
    vConvertGpsFields(VXCheckPtr(dynamic_cast<const VLogDataUFOAlmAbs*>(&log), kXKindBadCast)->Fields(), record);
}
