#pragma once
// The almanac factory: tries the almanac parsers on a file, starting with the
// family the user guessed, and drains the one that recognises it into a new
// almanac named by the file's path and typed with the recognising code.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "indep/almanac/almanac/almanac.h"
#include "indep/almanac/factory/paralmab.h"

// Almanac file-type codes.
enum : unsigned {
    kAlmanacCodeNone = 0,
    kAlmanacCodeCorvaleQ = 1,
    kAlmanacCodeVavUzod = 2,
    kAlmanacCodePellion = 3,
    kAlmanacCodeHLQ = 4,
    kAlmanacCodeYuma = 5,
    kAlmanacCodeUFO = 6,
    kAlmanacCodeSeries61Q = 7,
    kAlmanacCodeSeries31Q = 8,
    kAlmanacCodeZid4 = 9,
    kAlmanacCodeNothing = 10,  // try no parser
};

// The family name shown for a code; "" for a code without one.
const char* lpszAlmanacFamilyName(unsigned code);

// What the user is told when the almanac file at `path` cannot be read: what
// went wrong, naming the file, then what to do.
std::string sAlmanacParserMessage(const VAlmanacAbstractParser::VXAlmanacParser& error, const std::string& path);

// What the user is told after an import that skipped damaged records; "" for
// none.
std::string sSkippedAlmanacRecordsMessage(int skipped);
// The same, naming the records left out ("line 12", "the record of PRN 41").
std::string sSkippedAlmanacRecordsMessage(const std::vector<std::string>& skipped);

// A new almanac parser of the family of code over stream, or null for code 0
// or above 9. Throws VXAlmanacParser(1) when the stream is not good (a file
// that could not be opened).
std::unique_ptr<VAlmanacAbstractParser> CreateAlmanacParser(unsigned code, std::unique_ptr<std::istream> stream);

class VAlmanacFactory {
public:
    // No reference: 10-bit weeks are taken as the latest not after today
    // plus a few weeks (classlib/base/gpsweek.h).
    static constexpr int32_t kReferenceToday = -1;

    // Probes the parsers. referenceWeek is the full GPS week that 10-bit weeks
    // of the file are resolved against when the file itself holds no full
    // week (the project's computation span); kReferenceToday takes today's
    // by the rule above.
    VAlmanacFactory(const char* path, unsigned code, int32_t referenceWeek = kReferenceToday);
    // The same over a file's bytes held in memory; name stands for the path.
    VAlmanacFactory(std::string_view bytes, const char* name, unsigned code, int32_t referenceWeek = kReferenceToday);
    VAlmanacFactory(const VAlmanacFactory&) = delete;
    VAlmanacFactory& operator=(const VAlmanacFactory&) = delete;
    ~VAlmanacFactory();

    // The code of the parser that recognised the file.
    unsigned GetCode() const { return code_; }
    // A new almanac with every record the recognising parser yields;
    // VXAlmanacParser(3) when every record was skipped as damaged.
    std::unique_ptr<VAlmanac> CreateAlmanac();
    // Records of the file that CreateAlmanac skipped as damaged: logs that
    // failed their checks and records that name no slot.
    int GetSkippedRecords() const { return static_cast<int>(skippedRecords_.size()); }
    // Each of them named for the user: "line 12" in a text file, "byte 940"
    // in a binary one, "the record of PRN 41" for a record naming no slot;
    // "PRN 5 (line 12)" where the family tells the satellite.
    const std::vector<std::string>& GetSkippedRecordNames() const { return skippedRecords_; }

    // How CreateAlmanac placed a GPS week the file keeps in 10 bits: the
    // week as read (-1 when every week was full), where it was placed, and
    // where it would lie without a reference (the latest not after today).
    struct WeekPlacement {
        int tenBitWeek = -1;
        int placedWeek = -1;
        int weekByToday = -1;
        int32_t timeOfWeek = 0;  // ticks, of the almanac's reference time
        // Placed in another 1024-week period than today's reading gives.
        bool Moved() const { return tenBitWeek >= 0 && placedWeek != weekByToday; }
    };
    const WeekPlacement& GetWeekPlacement() const { return placement_; }

private:
    void Probe(unsigned code);
    bool TryCode(unsigned code);
    // A new stream over the file, or over its bytes when they are held.
    std::unique_ptr<std::istream> OpenStream() const;

    std::string path_;
    std::optional<std::string> bytes_;  // read by parser_'s stream
    std::unique_ptr<VAlmanacAbstractParser> parser_;
    unsigned code_;
    int32_t referenceWeek_;
    std::vector<std::string> skippedRecords_;
    WeekPlacement placement_;
    bool damagedOnly_ = false;  // a refusing parser found its logs, all damaged
};

// What the user is told when an almanac's 10-bit week was placed in another
// period than today's (a 2016 file read for a span in 2035); "" otherwise.
std::string sMovedAlmanacWeekMessage(const VAlmanacFactory::WeekPlacement& placement);
