#pragma once
// Base of the almanac file parsers: reads a file's stream, and for its family tells
// whether the file holds almanac logs (Probe) and hands out their records one
// by one (Next). Every family follows the same pattern over the log parser
// framework; a family supplies its log parser, its probe masks and the
// conversion of its decoded log into an almanac record.

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "indep/almanac/almanac/almanac.h"
#include "indep/parser/parlogab/almcheck.h"
#include "indep/parser/parlogab/parlogab.h"

// The byte strings that start a family's almanac logs: an input that holds
// none of them has no log the family's Probe could find, so it is refused
// without framing it byte by byte. No strings: every input is probed.
struct VAlmanacSignature {
    std::vector<std::string_view> starts;
    bool ignoreCase = false;  // ASCII letters of either case match

    bool FoundIn(std::string_view bytes) const;
    // The same over the rest of a stream, read in blocks; the stream is
    // left at its end.
    bool FoundIn(std::istream& in) const;
};

class VAlmanacAbstractParser {
public:
    class VXAlmanacParser : public OrbelleException {
    public:
        // kCorrupted: the file is of a family that reads it, but none of its
        // almanac records can be used.
        enum : int { kCannotOpen = 1, kNotRecognised = 2, kCorrupted = 3 };
        explicit VXAlmanacParser(int reason) : reason(reason) {}
        // What the user is told when an almanac file cannot be read.
        std::string Describe() const override;
        int reason;
    };

    // The stream is the file's, opened in binary mode (VXAlmanacParser 1 when
    // it is not good), or one over its bytes.
    explicit VAlmanacAbstractParser(std::unique_ptr<std::istream> stream);
    VAlmanacAbstractParser(const VAlmanacAbstractParser&) = delete;
    VAlmanacAbstractParser& operator=(const VAlmanacAbstractParser&) = delete;
    virtual ~VAlmanacAbstractParser();

    // True when the file holds at least one almanac log of the family; from
    // then on only logs of that log's type and kind are read, from the start.
    virtual bool Probe();
    // The next almanac record, or null when there is none.
    virtual std::unique_ptr<VAlmanacStruct> Next();
    // Almanac logs that failed their checks and were skipped since the probe.
    int GetDamagedRecords() const { return logParser_->GetDamagedRecords(); }
    const std::vector<int64_t>& GetDamagedPositions() const { return logParser_->GetDamagedPositions(); }
    // The satellite of the damaged record at `offset` (one of those
    // positions) in the file's bytes, for the user ("PRN 5"); "" when the
    // family cannot tell.
    virtual std::string DamagedSatellite(std::string_view, int64_t) const { return {}; }

protected:
    // Called by the family's constructor once the stream is open.
    void SetLogParser(std::unique_ptr<VLogParserAbstract> parser) { logParser_ = std::move(parser); }
    std::istream* Stream() { return stream_.get(); }
    VLogParserAbstract& LogParser() { return *logParser_; }

    virtual std::vector<VLogMaskStruct> ProbeMasks() const = 0;
    // Fills the record from the current record of the log; the record arrives
    // zero in every byte.
    virtual void Convert(const VLogData& log, VAlmanacStruct& record) const = 0;

private:
    std::unique_ptr<std::istream> stream_;
    std::unique_ptr<VLogParserAbstract> logParser_;
    std::unique_ptr<VLogData> current_;
};

// The conversion every family shares for the GPS part of a record: elements
// rounded to floats, the time of applicability in hundredths of a second
// truncated, the square root of the semi-major axis.
void vConvertGpsFields(const VGpsAlmanacFields& fields, VAlmanacStruct& record);
