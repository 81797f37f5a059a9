/*
 * Searches a file for the byte strings that start a family's almanac logs, and runs the probe and
 * record loop that every family parser inherits. The constructor takes the stream, and the
 * family's constructor must then install a log parser over it before Probe or Next is called.
 * Probe finds the first almanac log, narrows the masks to its type and kind and rewinds. Next then
 * walks the logs and has the family's Convert fill a zeroed record from each entry.
 */
#include "indep/almanac/factory/paralmab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "indep/except/vxbase.h"
#include "indep/parser/parlogab/almcheck.h"
#include "platform/os/textcase.h"

namespace {

// Horspool's search with ASCII letters of either case matching: it moves on
// by up to the length of the start at each try instead of by one byte.
bool boFoundNoCase(std::string_view bytes, std::string_view start) {
    const size_t m = start.size();
    if (m == 0)
        return !bytes.empty();
    std::array<size_t, 256> shift;
    shift.fill(m);
    // The last byte of the start is left out, so no shift is ever 0 and the loop always moves on.
    // For "$ALM" the shifts are 3 for $, 2 for A, 1 for L and 4 for any other byte, M included.
    for (size_t k = 0; k + 1 < m; ++k)
        shift[static_cast<unsigned char>(os::FoldCase(start[k]))] = m - 1 - k;
    for (size_t at = 0; at + m <= bytes.size();
         at += shift[static_cast<unsigned char>(os::FoldCase(bytes[at + m - 1]))])
        if (os::EqualsNoCase(bytes.substr(at, m), start))
            return true;
    return false;
}

}  // namespace

bool VAlmanacSignature::FoundIn(std::string_view bytes) const {
    if (starts.empty())
        return true;
    for (std::string_view start : starts)
        if (ignoreCase ? boFoundNoCase(bytes, start) : bytes.find(start) != std::string_view::npos)
            return true;
    return false;
}

bool VAlmanacSignature::FoundIn(std::istream& in) const {
    if (starts.empty())
        return true;
    size_t longest = 0;
    for (std::string_view start : starts)
        longest = std::max(longest, start.size());
    // Each block keeps the end of the one before, so that a start across
    // the boundary is found.
    constexpr size_t kBlock = 64 * 1024;
    std::string block;
    std::string read(kBlock, '\0');
    for (;;) {
        in.read(read.data(), static_cast<std::streamsize>(kBlock));
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0)
            return false;
        block.append(read, 0, got);
        if (FoundIn(std::string_view(block)))
            return true;
        // Keeps the last longest - 1 bytes: a start of 9 bytes can have at most 8 of them before
        // the boundary. The min keeps the whole block when it is shorter than that.
        block.erase(0, block.size() - std::min(block.size(), longest - 1));
    }
}

VAlmanacAbstractParser::VAlmanacAbstractParser(std::unique_ptr<std::istream> stream) : stream_(std::move(stream)) {
    if (!stream_ || !stream_->good())
        throw VXAlmanacParser(VXAlmanacParser::kCannotOpen);
}

VAlmanacAbstractParser::~VAlmanacAbstractParser() = default;

bool VAlmanacAbstractParser::Probe() {
    VLogParserAbstract& parser = LogParser();
    const int64_t start = parser.Tell();
    for (const VLogMaskStruct& mask : ProbeMasks())
        parser.AddMask(mask);
    std::unique_ptr<VLogData> found = parser.GetNextLog();
    if (!found)
        return false;
    // The first log found decides: a file that mixes text and binary logs yields records of that
    // one kind only, so the same almanac is not read twice in two forms.
    parser.ClearMasks();
    parser.AddMask({static_cast<uint32_t>(found->GetLogType()), static_cast<uint32_t>(found->GetKind())});
    // Read again from where the probe started.
    std::istream* stream = parser.GetStream();
    // The search may have run into the end of the file, and seekg fails while the stream's fail
    // bit is set, so the state is cleared first.
    stream->clear();
    stream->seekg(start);
    parser.SetStream(stream, 0);
    current_.reset();
    return true;
}

std::unique_ptr<VAlmanacStruct> VAlmanacAbstractParser::Next() {
    // One log can hold several records. The current log is stepped first, and a new one is fetched
    // only when it has no more; a new log already stands at its first record.
    if (!current_ || !current_->Next())
        current_ = LogParser().GetNextLog();
    if (!current_)
        return nullptr;
    auto record = std::make_unique<VAlmanacStruct>();
    Convert(*current_, *record);
    return record;
}

namespace {

// Rounds to float; a value beyond float's range (only possible in fields a
// family does not range-check) becomes the largest float of its sign.
float fToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax)
        return std::numeric_limits<float>::max();
    if (value < -kMax)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

}  // namespace

void vConvertGpsFields(const VGpsAlmanacFields& f, VAlmanacStruct& r) {
    r.PRN = static_cast<uint16_t>(f.PRN);
    r.health = static_cast<int16_t>(f.health);
    // Seconds become hundredths: a toa of 405504 s is stored as 40550400.
    r.reference = GPSTEMPS(static_cast<int16_t>(f.week), static_cast<int32_t>(f.toa * 100));
    r.e = fToFloat(f.e);
    r.i = fToFloat(f.inclination);
    r.OmegaDot = fToFloat(f.OmegaDot);
    r.sqrtA = fToFloat(std::sqrt(f.A));
    r.Omega0 = fToFloat(f.Omega0);
    r.omega = fToFloat(f.omega);
    r.M0 = fToFloat(f.M0);
    r.af0 = fToFloat(f.af0);
    r.af1 = fToFloat(f.af1);
}

std::string VAlmanacAbstractParser::VXAlmanacParser::Describe() const {
    if (reason == kCannotOpen)
        return "The almanac file cannot be opened. Check that it exists and that you may read it.";
    if (reason == kCorrupted)
        return "The almanac file is damaged: none of its almanac records can be used. Copy or download the "
               "almanac again.";
    return "The file holds no almanac of a supported kind (YUMA, HLQ, Ashtech U-File, VavUzod, Pellion or "
           "Corvale Q). Choose another file or another file type.";
}
