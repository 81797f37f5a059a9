/*
 * Reads YUMA text almanacs through a VLogParserYuma, with one log kind for the probe and a plain
 * field conversion. For a record that could not be used, DamagedSatellite goes back to the raw
 * text and looks for the satellite number with NumberAfter, first in the header line and then in
 * the line after it.
 */
#include "indep/almanac/factory/paralmyu.h"

#include <algorithm>
#include <cctype>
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

namespace {

// The number after `label` in `line` (letter case ignored), past blanks,
// "-" and ":"; -1 when there is none.
int NumberAfter(std::string_view line, std::string_view label) {
    // Only the line's letters are raised to upper case, so the label must be given in upper case.
    const auto at = std::search(line.begin(), line.end(), label.begin(), label.end(),
                                [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    if (at == line.end())
        return -1;
    size_t i = static_cast<size_t>(at - line.begin()) + label.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '-' || line[i] == ':'))
        ++i;
    int n = -1;
    // The bound keeps n from overflowing: 99999 stops at 9999. Leading zeros do no harm, so "05"
    // gives 5.
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && n < 1000; ++i)
        n = (n < 0 ? 0 : n * 10) + (line[i] - '0');
    return n;
}

}  // namespace

std::string VAlmanacYumaParser::DamagedSatellite(std::string_view bytes, int64_t offset) const {
    if (offset < 0 || static_cast<uint64_t>(offset) >= bytes.size())
        return {};
    // The offset is the last byte of the record's header line.
    const size_t end = static_cast<size_t>(offset);
    // The search starts before the offset because that byte may itself be the header's line end.
    // At offset 0 there is nothing before it, and end - 1 would wrap round.
    const size_t before = end == 0 ? std::string_view::npos : bytes.rfind('\n', end - 1);
    const size_t start = before == std::string_view::npos ? 0 : before + 1;
    int prn = NumberAfter(bytes.substr(start, end - start), "PRN");
    if (prn < 0) {
        const size_t next = end + 1;
        // Without a further line end, find returns npos, and the minimum makes the line run to the
        // end of the bytes.
        const size_t lineEnd = std::min(bytes.find('\n', next), bytes.size());
        if (next < bytes.size())
            prn = NumberAfter(bytes.substr(next, lineEnd - next), "ID");
    }
    return prn < 0 ? std::string() : "PRN " + std::to_string(prn);
}
