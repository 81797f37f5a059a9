/*
 * Finds the parser that can read an almanac file, builds a VAlmanac from its records and words the
 * messages about what went wrong. The constructors run Probe, which goes through the family codes
 * until TryCode keeps a parser, or throws. CreateAlmanac then drains that parser, turns 10-bit
 * weeks into full ones and fills the slots. On the way it notes the skipped records and the week
 * placement, the two things that the longer messages explain.
 */
#include "indep/almanac/factory/fctalm.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "classlib/base/gpsweek.h"
#include "indep/almanac/factory/paralmcq.h"
#include "indep/almanac/factory/paralmhl.h"
#include "indep/almanac/factory/paralmno.h"
#include "indep/almanac/factory/paralmpe.h"
#include "indep/almanac/factory/paralmuf.h"
#include "indep/almanac/factory/paralmyu.h"
#include "indep/almanac/factory/viewstrm.h"
#include "indep/convert/gpstemps.h"
#include "indep/convert/timecnvt.h"
#include "indep/except/vxbase.h"

namespace {

// Sizes the table of refusals in Probe and bounds the name table. A new code also needs its case
// in CreateAlmanacParser and, if it shares a parser, in uParserCode.
constexpr unsigned kLastCode = 9;
constexpr int kMaxPathLength = 260;

bool boIsGpsRecord(const VAlmanacStruct& r) {
    return !r.IsGlonass();
}

// A full week passes through unchanged. A 10-bit one is ambiguous, since 15 may mean 15, 1039 or
// 2063, and gets its era from the reference, or from today when there is none.
int16_t iFullWeek(int16_t week, int32_t reference, int32_t today) {
    if (!gpsweek::IsTenBit(week))
        return week;
    return static_cast<int16_t>(gpsweek::Resolve(week, reference, today));
}

}  // namespace

const char* lpszAlmanacFamilyName(unsigned code) {
    static const char* const names[] = {
        "", "Corvale Q", "VavUzod", "Pellion", "HLQ", "YUMA", "Ashtech U-File",
        "Tavarin Series 61Q", "Tavarin Series 31Q", "VavUzod (ZID4-AR)",
    };
    // Code 0 and codes past the last give an empty string, so the result is never null.
    return code <= kLastCode ? names[code] : "";
}

std::string sAlmanacParserMessage(const VAlmanacAbstractParser::VXAlmanacParser& error, const std::string& path) {
    if (error.reason == VAlmanacAbstractParser::VXAlmanacParser::kCannotOpen)
        return "Unable to read almanac file " + path + ".\n\nCheck that it exists and that you may read it.";
    if (error.reason == VAlmanacAbstractParser::VXAlmanacParser::kCorrupted)
        return "Invalid or corrupted almanac file " + path +
               "\n\nIts almanac records are damaged and none of them can be used. Copy or download the almanac "
               "again, or choose another file.";
    // Every reason other than the two above ends here.
    return "No almanac found in file " + path +
           "\n\nIt holds no almanac of a supported kind (YUMA, HLQ, Ashtech U-File, VavUzod, Pellion or Corvale Q). "
           "Choose another file or another file type.";
}

namespace {

std::string SkippedMessage(int skipped, const std::vector<std::string>& names) {
    // With nothing skipped the text is empty, so a caller can tell from it whether there is
    // anything to show.
    if (skipped <= 0)
        return {};
    const std::string records = skipped == 1 ? "1 damaged record was" : std::to_string(skipped) + " damaged records were";
    std::string where;
    for (const std::string& name : names)
        where += (where.empty() ? " Left out: " : ", ") + name;
    if (!where.empty())
        where += ".";
    return "The almanac was imported, but " + records + " skipped: the satellites they describe are missing from it." +
           where + " Import the almanac again from a sound file if those satellites are needed.";
}

// Names records by their offsets in the file: by line in a text file, by
// byte in a binary one. Offsets come in file order, so the lines are counted
// on from the record before.
class RecordNamer {
public:
    // A single zero byte anywhere makes the file binary. Only a view is kept, so the bytes must
    // outlive the namer.
    explicit RecordNamer(std::string_view bytes) : bytes_(bytes), text_(bytes.find('\0') == std::string_view::npos) {}

    std::string Name(int64_t offset) {
        // Clamps the offset to the file: a negative one counts as 0 and one past the end as the
        // size.
        const size_t end = std::min(bytes_.size(), static_cast<size_t>(std::max<int64_t>(offset, 0)));
        if (!text_)
            return "byte " + std::to_string(end);
        // An offset before the last one cannot be counted on from there, so the count starts again
        // at the top.
        if (end < counted_) {
            counted_ = 0;
            feeds_ = 0;
        }
        for (size_t at = bytes_.find('\n', counted_); at < end; at = bytes_.find('\n', at + 1))
            ++feeds_;
        counted_ = end;
        return "line " + std::to_string(1 + feeds_);
    }

private:
    std::string_view bytes_;
    bool text_;
    size_t counted_ = 0;  // line feeds before this offset are in feeds_
    size_t feeds_ = 0;
};

}  // namespace

std::string sSkippedAlmanacRecordsMessage(int skipped) { return SkippedMessage(skipped, {}); }

std::string sSkippedAlmanacRecordsMessage(const std::vector<std::string>& skipped) {
    return SkippedMessage(static_cast<int>(skipped.size()), skipped);
}

std::string sMovedAlmanacWeekMessage(const VAlmanacFactory::WeekPlacement& placement) {
    // No text when the placement did not move the week.
    if (!placement.Moved())
        return {};
    auto week = [&](int full) {
        // Both weeks are dated with the record's own time of week, so the two dates fall on the
        // same weekday, whole weeks apart.
        GREGORIANDATE d;
        vGPSToGregorian(GPSTEMPS(static_cast<int16_t>(full), placement.timeOfWeek), &d);
        char text[64];
        std::snprintf(text, sizeof text, "week %d (%04d/%02d/%02d)", full, static_cast<int>(d.year), d.month, d.day);
        return std::string(text);
    };
    return "The almanac gives its GPS week modulo 1024 (" + std::to_string(placement.tenBitWeek) +
           "), so its date is ambiguous. It was placed in " + week(placement.placedWeek) +
           ", the period nearest the computation span; read by today's date it would be " +
           week(placement.weekByToday) +
           ". If the almanac is from that time, set the computation span to it and import the almanac again.";
}

namespace {

// The code whose parser reads the files of code: several codes share one.
unsigned uParserCode(unsigned code) {
    // Must group the codes just as CreateAlmanacParser does: Probe lets one refusal stand for all
    // codes of a group, so a code in the wrong group could be passed over untried.
    switch (code) {
    case kAlmanacCodeSeries61Q:
    case kAlmanacCodeZid4: return kAlmanacCodeCorvaleQ;
    case kAlmanacCodeSeries31Q: return kAlmanacCodePellion;
    default: return code;
    }
}

const VAlmanacSignature& AlmanacSignature(unsigned code) {
    // With its list of starts empty, a file on disk goes to the parser without a quick look.
    static const VAlmanacSignature any;
    switch (uParserCode(code)) {
    case kAlmanacCodeCorvaleQ: return VAlmanacCorvaleQParser::Signature();
    case kAlmanacCodeVavUzod: return VAlmanacVavUzodParser::Signature();
    case kAlmanacCodePellion: return VAlmanacPellionParser::Signature();
    case kAlmanacCodeYuma: return VAlmanacYumaParser::Signature();
    case kAlmanacCodeUFO: return VAlmanacUFOParser::Signature();
    default: return any;  // HLQ files are told by their header, which its parser checks first
    }
}

}  // namespace

// Takes over the stream and passes it to the parser. TryCode uses the result directly, so each
// code that Probe tries needs a case here; others give null.
std::unique_ptr<VAlmanacAbstractParser> CreateAlmanacParser(unsigned code, std::unique_ptr<std::istream> stream) {
    switch (code) {
    case kAlmanacCodeCorvaleQ:
    case kAlmanacCodeSeries61Q:
    case kAlmanacCodeZid4: return std::make_unique<VAlmanacCorvaleQParser>(std::move(stream));
    case kAlmanacCodeVavUzod: return std::make_unique<VAlmanacVavUzodParser>(std::move(stream));
    case kAlmanacCodePellion:
    case kAlmanacCodeSeries31Q: return std::make_unique<VAlmanacPellionParser>(std::move(stream));
    case kAlmanacCodeHLQ: return std::make_unique<VAlmanacHLQParser>(std::move(stream));
    case kAlmanacCodeYuma: return std::make_unique<VAlmanacYumaParser>(std::move(stream));
    case kAlmanacCodeUFO: return std::make_unique<VAlmanacUFOParser>(std::move(stream));
    default: return nullptr;
    }
}

VAlmanacFactory::VAlmanacFactory(const char* path, unsigned code, int32_t referenceWeek)
    : code_(code), referenceWeek_(referenceWeek) {
    if (path == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    path_ = path;
    // An overlong path is reported like a file that cannot be opened, before anything is tried.
    if (path_.size() > kMaxPathLength)
        throw VAlmanacAbstractParser::VXAlmanacParser(VAlmanacAbstractParser::VXAlmanacParser::kCannotOpen);
    Probe(code);
}

VAlmanacFactory::VAlmanacFactory(std::string_view bytes, const char* name, unsigned code, int32_t referenceWeek)
    : bytes_(bytes), code_(code), referenceWeek_(referenceWeek) {
    if (name == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    // The name only labels the almanac, since the data comes from bytes and no file is opened.
    path_ = name;
    Probe(code);
}

// Each call starts a new stream at the first byte, because the quick look and the parser both read
// from the beginning.
std::unique_ptr<std::istream> VAlmanacFactory::OpenStream() const {
    if (bytes_)
        return std::make_unique<VViewIStream>(*bytes_);
    return std::make_unique<std::ifstream>(path_, std::ios::in | std::ios::binary);
}

void VAlmanacFactory::Probe(unsigned code) {
    if (code == kAlmanacCodeNothing)
        throw VAlmanacAbstractParser::VXAlmanacParser(VAlmanacAbstractParser::VXAlmanacParser::kNotRecognised);
    // A code out of range becomes 0, meaning no preference, and all families are tried in order.
    const unsigned first = code >= 1 && code <= kLastCode ? code : 0;
    // A parser that refused the file refuses it again under another code.
    bool refused[kLastCode + 1] = {};
    auto tryCode = [&](unsigned c) {
        // The entry belongs to the parser, not the code: once the Corvale Q parser has refused,
        // Series 61Q and ZID4 are skipped.
        bool& parserRefused = refused[uParserCode(c)];
        if (parserRefused)
            return false;
        parserRefused = !TryCode(c);
        return !parserRefused;
    };
    // The caller's code goes first, so it wins when more than one parser would accept the file.
    if (first != 0 && tryCode(first))
        return;
    for (unsigned c = 1; c <= kLastCode; ++c)
        if (c != first && tryCode(c))
            return;
    // Damage seen in one family is reported only after every other parser has refused too.
    throw VAlmanacAbstractParser::VXAlmanacParser(damagedOnly_ ? VAlmanacAbstractParser::VXAlmanacParser::kCorrupted
                                                               : VAlmanacAbstractParser::VXAlmanacParser::kNotRecognised);
}

VAlmanacFactory::~VAlmanacFactory() = default;

bool VAlmanacFactory::TryCode(unsigned code) {
    // A quick look for the family's log starts spares a parse byte by byte;
    // a file that cannot be opened is left to the parser to refuse.
    const VAlmanacSignature& signature = AlmanacSignature(code);
    if (bytes_) {
        if (!signature.FoundIn(std::string_view(*bytes_)))
            return false;
    } else if (!signature.starts.empty()) {
        if (std::unique_ptr<std::istream> in = OpenStream(); *in && !signature.FoundIn(*in))
            return false;
    }
    std::unique_ptr<VAlmanacAbstractParser> parser = CreateAlmanacParser(code, OpenStream());
    if (!parser->Probe()) {
        // Almanac logs of the family that all failed their checks: the file
        // is the family's, damaged.
        damagedOnly_ = damagedOnly_ || parser->GetDamagedRecords() > 0;
        return false;
    }
    // Only an accepted parser is kept. code_ then holds the family actually found, which may
    // differ from the one asked for and becomes the almanac's type.
    parser_ = std::move(parser);
    code_ = code;
    return true;
}

std::unique_ptr<VAlmanac> VAlmanacFactory::CreateAlmanac() {
    auto almanac = std::make_unique<VAlmanac>(path_.c_str(), code_);
    // All records are read before any is placed, because a full week in the last one can settle
    // the era of the first.
    std::vector<VAlmanacStruct> records;
    while (std::unique_ptr<VAlmanacStruct> r = parser_->Next())
        records.push_back(*r);
    skippedRecords_.clear();
    if (!parser_->GetDamagedPositions().empty()) {
        // Holds the file's bytes for the views below, so it must live as long as they do. The file
        // is read again only when there is damage to name.
        std::string read;
        if (!bytes_) {
            std::ifstream in(path_, std::ios::binary);
            read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        RecordNamer namer(bytes_ ? std::string_view(*bytes_) : std::string_view(read));
        const std::string_view bytes = bytes_ ? std::string_view(*bytes_) : std::string_view(read);
        for (int64_t offset : parser_->GetDamagedPositions()) {
            const std::string satellite = parser_->DamagedSatellite(bytes, offset);
            const std::string where = namer.Name(offset);
            skippedRecords_.push_back(satellite.empty() ? where : satellite + " (" + where + ")");
        }
    }

    // 10-bit weeks follow the one week rule: the era of a full week the file
    // gives elsewhere, else of the caller's reference, else the latest not
    // after today plus a few weeks. A week past the next rollover from today
    // is no reference.
    const int32_t today = iCurrentGPSWeek();
    int32_t reference = gpsweek::kNoReference;
    for (const VAlmanacStruct& r : records)
        for (int32_t week : {boIsGpsRecord(r) ? int32_t{r.reference.GetWeek()} : 0, int32_t{r.gloReference.GetWeek()}})
            if (week >= 1024 && week <= today + 1024)
                reference = std::max(reference, week);
    // A full week in the file settles the period; only a placement by the span is told.
    const bool settledByFile = reference >= 1024;
    // No usable full week in the file, so the caller's reference decides; a negative one means
    // there is none.
    if (reference < 1024)
        reference = referenceWeek_ >= 0 ? referenceWeek_ : gpsweek::kNoReference;

    // Cleared first, so that a week noted by an earlier call is not reported again.
    placement_ = WeekPlacement{};
    int kept = 0;
    for (VAlmanacStruct& r : records) {
        // Only the first GPS record with a 10-bit week other than 0 is noted, and it stands for
        // the whole file in the message.
        if (!settledByFile && boIsGpsRecord(r) && placement_.tenBitWeek < 0 &&
            gpsweek::IsTenBit(r.reference.GetWeek()) && r.reference.GetWeek() != 0) {
            placement_.tenBitWeek = r.reference.GetWeek();
            placement_.placedWeek = iFullWeek(r.reference.GetWeek(), reference, today);
            // The same week read without a reference, for comparison: 15 might be placed in 1039
            // while today's date gives 2063.
            placement_.weekByToday = iFullWeek(r.reference.GetWeek(), gpsweek::kNoReference, today);
            placement_.timeOfWeek = r.reference.GetTimeOfWeek();
        }
        if (boIsGpsRecord(r))
            r.reference = GPSTEMPS(iFullWeek(r.reference.GetWeek(), reference, today), r.reference.GetTimeOfWeek());
        else if (r.gloReference.GetWeek() != 0)
            r.gloReference = GPSTEMPS(iFullWeek(r.gloReference.GetWeek(), reference, today), r.gloReference.GetTimeOfWeek());
        // A record that names no slot is left out rather than ending the import.
        if ((r.PRN >= 1 && r.PRN <= kAlmanacSlots) || r.IsGlonass()) {
            // The condition above matches the one in SetRecord, which would otherwise throw. A
            // later record for the same slot replaces the earlier one.
            almanac->SetRecord(r);
            ++kept;
        } else
            skippedRecords_.push_back("the record of PRN " + std::to_string(r.PRN));
    }
    // If records were skipped and none was kept, the import fails as corrupted. With nothing
    // skipped either, the result is an empty almanac.
    if (kept == 0 && !skippedRecords_.empty())
        throw VAlmanacAbstractParser::VXAlmanacParser(VAlmanacAbstractParser::VXAlmanacParser::kCorrupted);
    return almanac;
}
