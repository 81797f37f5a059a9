#include "indep/almanac/factory/paralmno.h"

#include <utility>

#include "indep/except/pointer.h"
#include "indep/parser/vavuzod/datalogs/novalm.h"
#include "indep/parser/vavuzod/parnov.h"

VAlmanacVavUzodParser::VAlmanacVavUzodParser(std::unique_ptr<std::istream> stream)
    : VAlmanacAbstractParser(std::move(stream)) {
    SetLogParser(std::make_unique<VLogParserVavUzod>(Stream(), 0, VLogParserAbstract::kNoPosition));
}

std::vector<VLogMaskStruct> VAlmanacVavUzodParser::ProbeMasks() const {
    return {{kVavUzodLogAlmanac, kVavUzodKindText},
            {kVavUzodLogAlmanac, kVavUzodKindBinary},
            {kVavUzodLogRawAlmanac, kVavUzodKindText},
            {kVavUzodLogRawAlmanac, kVavUzodKindBinary}};
}

void VAlmanacVavUzodParser::Convert(const VLogData& log, VAlmanacStruct& record) const {
    vConvertGpsFields(VXCheckPtr(dynamic_cast<const VLogDataVavUzodAlmAbs*>(&log), kXKindBadCast)->Fields(), record);
}
