/*
 * Reads HLQ almanac files, checking the header form before the base class searches for almanac
 * blocks, whose fields are all GPS.
 */
#include "indep/almanac/factory/paralmhl.h"

#include <utility>

#include "indep/except/pointer.h"
#include "indep/parser/hlq/datalogs/hlqalm.h"
#include "indep/parser/hlq/parhlq.h"

VAlmanacHLQParser::VAlmanacHLQParser(std::unique_ptr<std::istream> stream)
    : VAlmanacAbstractParser(std::move(stream)) {
    SetLogParser(std::make_unique<VLogParserHLQ>(Stream(), 0, VLogParserAbstract::kNoPosition));
}

bool VAlmanacHLQParser::Probe() {
    // The cast holds because the constructor installed a VLogParserHLQ. A form of 0 refuses the
    // file before any mask is added.
    if (static_cast<VLogParserHLQ&>(LogParser()).HeaderForm(false) == 0)
        return false;
    return VAlmanacAbstractParser::Probe();
}

std::vector<VLogMaskStruct> VAlmanacHLQParser::ProbeMasks() const {
    return {{kHlqLogAlmanac, kHlqKind}};
}

void VAlmanacHLQParser::Convert(const VLogData& log, VAlmanacStruct& record) const {
    vConvertGpsFields(VXCheckPtr(dynamic_cast<const VLogDataHLQAlmAbs*>(&log), kXKindBadCast)->Fields(), record);
}
