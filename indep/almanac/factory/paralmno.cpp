/*
 * Reads VavUzod almanac logs, plain or raw, each as text or binary, into GPS almanac records. The
 * base class drives the reading; the code here supplies the log parser, the search strings, the
 * masks and the conversion.
 */
#include "indep/almanac/factory/paralmno.h"

#include <utility>

#include "classlib/base/oemframe.h"
#include "indep/except/pointer.h"
#include "indep/parser/vavuzod/datalogs/novalm.h"
#include "indep/parser/vavuzod/parnov.h"

VAlmanacVavUzodParser::VAlmanacVavUzodParser(std::unique_ptr<std::istream> stream)
    : VAlmanacAbstractParser(std::move(stream)) {
    SetLogParser(std::make_unique<VLogParserVavUzod>(Stream(), 0, VLogParserAbstract::kNoPosition));
}

const VAlmanacSignature& VAlmanacVavUzodParser::Signature() {
    // $ALMA and $RASA text logs, OEM3-style binary ones behind their sync bytes.
    static constexpr char kSync[] = {static_cast<char>(oemframe::kSync0), static_cast<char>(oemframe::kSync1),
                                     static_cast<char>(oemframe::kOem3Sync2)};
    // The text starts are cut to four characters, so a match only means that a log may be there;
    // Probe still has to find one.
    static const VAlmanacSignature signature{{"$ALM", "$RAS", std::string_view(kSync, sizeof kSync)}};
    return signature;
}

std::vector<VLogMaskStruct> VAlmanacVavUzodParser::ProbeMasks() const {
    // All four forms are searched for at once, and the first log found in the file, not the order
    // here, decides which form is read.
    return {{kVavUzodLogAlmanac, kVavUzodKindText},
            {kVavUzodLogAlmanac, kVavUzodKindBinary},
            {kVavUzodLogRawAlmanac, kVavUzodKindText},
            {kVavUzodLogRawAlmanac, kVavUzodKindBinary}};
}

void VAlmanacVavUzodParser::Convert(const VLogData& log, VAlmanacStruct& record) const {
    vConvertGpsFields(VXCheckPtr(dynamic_cast<const VLogDataVavUzodAlmAbs*>(&log), kXKindBadCast)->Fields(), record);
}
