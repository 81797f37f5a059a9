#include "indep/almanac/factory/paralmno.h"

#include "indep/except/pointer.h"
#include "indep/parser/vavuzod/datalogs/novalm.h"
#include "indep/parser/vavuzod/parnov.h"

VAlmanacVavUzodParser::VAlmanacVavUzodParser(const char* path) : VAlmanacAbstractParser(path) {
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
