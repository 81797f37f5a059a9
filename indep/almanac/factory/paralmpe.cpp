/*
 * Feeds Pellion receiver files to the shared almanac parser as a single kind of almanac log. The
 * constructor must place the stream before it builds the log parser on it. Convert then takes each
 * log's fields.
 */
#include "indep/almanac/factory/paralmpe.h"

#include <utility>

#include "indep/except/pointer.h"
#include "indep/parser/pellion/datalogs/pelalm.h"
#include "indep/parser/pellion/parpel.h"

VAlmanacPellionParser::VAlmanacPellionParser(std::unique_ptr<std::istream> stream)
    : VAlmanacAbstractParser(std::move(stream)) {
    // Messages only begin after the file header and the two bytes behind it.
    Stream()->seekg(kPellionDataStart);
    if (!*Stream()) {
        // A failed seek would make the next one do nothing, so the state is cleared first; at the
        // end no data is left to parse.
        Stream()->clear();
        Stream()->seekg(0, std::ios::end);
    }
    SetLogParser(std::make_unique<VLogParserPellion>(Stream(), 0, VLogParserAbstract::kNoPosition));
}

const VAlmanacSignature& VAlmanacPellionParser::Signature() {
    static constexpr char kStart[] = {static_cast<char>(kPellionStart), static_cast<char>(kPellionAlmanacId),
                                      static_cast<char>(kPellionAlmanacIdComplement)};
    // The signature's view points into kStart, which is static so that its bytes last as long.
    static const VAlmanacSignature signature{{std::string_view(kStart, sizeof kStart)}};
    return signature;
}

std::vector<VLogMaskStruct> VAlmanacPellionParser::ProbeMasks() const {
    return {{kPellionLogAlmanac, kPellionKind}};
}

void VAlmanacPellionParser::Convert(const VLogData& log, VAlmanacStruct& record) const {
    vConvertGpsFields(VXCheckPtr(dynamic_cast<const VLogDataPellionAlmAbs*>(&log), kXKindBadCast)->Fields(),
                      record);
    // Set after the field conversion, so that 0 stands whatever the conversion left here.
    record.health = 0;
}
