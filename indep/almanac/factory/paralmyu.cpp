#include "indep/almanac/factory/paralmyu.h"

#include <utility>

#include "indep/except/pointer.h"
#include "indep/parser/yuma/datalogs/yumalm.h"
#include "indep/parser/yuma/paryuma.h"

VAlmanacYumaParser::VAlmanacYumaParser(std::unique_ptr<std::istream> stream)
    : VAlmanacAbstractParser(std::move(stream)) {
    SetLogParser(std::make_unique<VLogParserYuma>(Stream(), 0, VLogParserAbstract::kNoPosition));
}

const VAlmanacSignature& VAlmanacYumaParser::Signature() {
    // The line that opens a record, in any case.
    static const VAlmanacSignature signature{{"ALMANAC FOR"}, true};
    return signature;
}

std::vector<VLogMaskStruct> VAlmanacYumaParser::ProbeMasks() const {
    return {{kYumaLogAlmanac, kYumaKind}};
}

void VAlmanacYumaParser::Convert(const VLogData& log, VAlmanacStruct& record) const {
    vConvertGpsFields(VXCheckPtr(dynamic_cast<const VLogDataYumaAlmAbs*>(&log), kXKindBadCast)->Fields(), record);
}
