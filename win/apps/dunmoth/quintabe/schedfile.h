#pragma once
// Receiver schedule files (*.SCH): the common 128-byte header (title
// "Quintabe Schedule", file type 0, revision 2.<receiver type>), the session
// count as decimal text, then the sessions one after the other: 198 bytes
// each plus 142 per log, little-endian.
//
// Writing: SetReceiverType, WriteHeader, SetCount, WriteBlocks, then Close,
// which replaces the file atomically (nothing is saved without Close).
// Reading: ReadHeader, IsValid, GetReceiverType, then ReadBlock once per
// session, checking IsValid after each. Once invalid, a file stays invalid
// and ErrorText says why.

#include <filesystem>
#include <ios>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "indep/header/header.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/schedblk.h"

class TFileSchedule {
public:
    // Sessions a schedule holds at the most, in files and in memory.
    static constexpr int kMaxSessions = 35;
    static constexpr std::size_t kSessionFixedSize = 198;

    // Opens the file for reading (std::ios::in) or for writing (std::ios::out).
    TFileSchedule(const std::filesystem::path& path, std::ios::openmode mode);
    // Reads `bytes` (std::ios::in) or writes into memory (std::ios::out; see Bytes).
    TFileSchedule(std::string bytes, std::ios::openmode mode);
    ~TFileSchedule();
    TFileSchedule(const TFileSchedule&) = delete;
    TFileSchedule& operator=(const TFileSchedule&) = delete;

    // False when the file could not be opened for reading.
    bool IsOpen() const;

    // Type 1..7 ("ConfigType" + 1) sets revision 2.type; any other value 0.0.
    void SetReceiverType(int type);
    // The minor revision when the revision is 2.1 to 2.7, else 0.
    int GetReceiverType() const;
    // The dialect the file's logs were made under.
    QuintabeDialect Dialect() const;

    void WriteHeader();
    void SetCount(short count) { count_ = count; }
    short GetCount() const { return count_; }
    // Writes the count and the first `count` sessions. Refuses (false, with
    // ErrorText) what could not be read back: a receiver type outside 1..7,
    // a count outside 0..35 or beyond the sessions given, and a session whose
    // name begins with a digit, which would read as part of the count.
    bool WriteBlocks(std::span<const ScheduleInformationBlock> sessions);
    // Writing: saves the file atomically (a memory file keeps its bytes).
    // False, with ErrorText, when it cannot be saved.
    bool Close();
    // What has been written so far.
    std::string Bytes() const { return out_.str(); }

    void ReadHeader();
    bool IsValid() const { return valid_; }
    // The next session, checked; a session that fails a check or is cut
    // short makes the file invalid.
    ScheduleInformationBlock ReadBlock();

    const std::string& ErrorText() const { return error_; }

private:
    void Fail(const std::string& why);
    bool Validate(const ScheduleInformationBlock& session, const std::string& which);

    std::filesystem::path path_;
    bool writing_ = false;
    bool closed_ = false;
    bool opened_ = false;
    std::unique_ptr<std::istream> in_;
    std::ostringstream out_;
    std::streamoff size_ = 0;  // of the file being read
    VFileHeader header_{0, "Quintabe Schedule"};
    short count_ = 1;
    int read_ = 0;  // sessions read so far
    bool valid_ = true;
    std::string error_;
};

// One session at the stream's position. Writing uses logs.size() as the log
// count. Reading replaces the session's logs, reads at most maxLogs of them
// (a larger count fails) and rolls a stop time earlier than the start over
// to the next day; false when the stream ends early or the count is bad.
bool WriteScheduleBlock(std::ostream& out, const ScheduleInformationBlock& session);
bool ReadScheduleBlock(std::istream& in, ScheduleInformationBlock& session, std::streamoff maxLogs,
                       std::string* why = nullptr);

// What makes a session unfit for a schedule file of that dialect ("has the
// port 5, outside 1 to 4"), or "" when it passes every check: trigger 0..1,
// period 0..3600 s, port 1..4, log index within the dialect's table; the
// position's status and ranges; the site's status, antenna height, minimum
// of satellites and elevation mask. NaN fails.
std::string SessionProblem(const ScheduleInformationBlock& session, QuintabeDialect dialect);

// A whole schedule file read in one go: its receiver type and sessions, or
// valid false with the reason.
struct ScheduleFileContents {
    bool valid = false;
    int receiverType = 0;
    std::vector<ScheduleInformationBlock> sessions;
    std::string error;
};
ScheduleFileContents ReadScheduleFile(TFileSchedule& file);
ScheduleFileContents ReadScheduleFile(const std::filesystem::path& path);
// Saves a whole schedule; false with `error` set when it cannot.
bool WriteScheduleFile(const std::filesystem::path& path, int receiverType,
                       std::span<const ScheduleInformationBlock> sessions, std::string* error = nullptr);
