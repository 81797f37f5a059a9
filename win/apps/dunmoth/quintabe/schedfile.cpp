/*
 * Turns a receiver schedule into bytes and back, with separate checks for each way. Writing builds
 * the whole file in a memory stream, header first, then count and sessions, and only Close puts it
 * on disk. Reading takes the header and count, then one session per call, its log count bounded by
 * the file's size and its values checked against fixed ranges and the dialect's log table.
 * Failures meet in one flag and one text, and ReadBlock does nothing more once the flag is down.
 * ReadScheduleFile and WriteScheduleFile run these steps in the order they need.
 */
#include "win/apps/dunmoth/quintabe/schedfile.h"

#include <charconv>
#include <climits>
#include <fstream>

#include "classlib/base/bytefield.h"
#include "platform/os/atomicfile.h"

using bytefield::GetLE;
using bytefield::PutLE;

namespace {

constexpr std::size_t kFixed = TFileSchedule::kSessionFixedSize;

// Gives the shortest text that reads back as the same value, so 5.0 appears in a message as 5.
std::string Number(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "?";
}

// Both comparisons are false for a NaN, so it lies outside every range. Integer fields pass
// through double without loss.
bool InRange(double value, double low, double high) { return value >= low && value <= high; }

// A stop before the start ends the next day; the time of week is not
// normalised. A session that starts more than a day after its stop is
// refused: taking it as ending a day later would move it at every read.
bool ReadStop(ScheduleInformationBlock& session, const char*& why) {
    // 23:00 to 01:00 on the same day becomes 01:00 of the next day. Equal times stay as they are,
    // and a stop already moved is not moved again.
    if (!(session.start > session.stop)) return true;
    // Added in 64 bits, because a time of week read from a file can be any 32-bit value and the
    // sum could overflow.
    const int64_t stop = int64_t{session.stop.GetTimeOfWeek()} + kTicksPerDay;
    if (stop > INT32_MAX) {
        why = "has a stop time out of range";
        return false;
    }
    const GPSTEMPS nextDay(session.stop.GetWeek(), static_cast<int32_t>(stop));
    if (session.start > nextDay) {
        why = "starts more than a day after it stops";
        return false;
    }
    session.stop = nextDay;
    return true;
}

// The count as the stream's formatted input of a short reads it: blanks, a
// sign, the longest run of digits. The stream stays usable at its end.
bool ReadCountText(std::istream& in, long& count) {
    // Characters are peeked at before they are taken, so the first one after the number stays in
    // the stream: it is the first byte of the first session's name.
    int c = in.peek();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
        in.get();
        c = in.peek();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.get();
        c = in.peek();
    }
    long value = 0;
    int digits = 0;
    for (; c >= '0' && c <= '9'; c = in.peek(), ++digits) {
        in.get();
        // Digits beyond the limit are still consumed but no longer added. The value therefore
        // stops at 327679 at the most, cannot overflow, and still fails the caller's limit on
        // sessions.
        if (value <= SHRT_MAX) value = value * 10 + (c - '0');
    }
    // Peeking past the last byte sets eofbit, and with it set even tellg would fail, which
    // ReadBlock needs to work out the room left.
    in.clear(in.rdstate() & ~std::ios::eofbit);
    count = negative ? -value : value;
    return digits > 0;
}

// Six bytes: the week in 16 bits, then the time of week in 32.
GPSTEMPS TimeAt(const unsigned char* p) { return GPSTEMPS(GetLE<int16_t>(p), GetLE<int32_t>(p + 2)); }

void PutTime(unsigned char* p, const GPSTEMPS& t) {
    PutLE(p, t.GetWeek());
    PutLE(p + 2, t.GetTimeOfWeek());
}

}  // namespace

// The fixed part is laid out by offset: name 0, site 10, position 103 (10 + 93), start 167 (103 +
// 64), stop 173, weekdays 179, log count 186, and the two reserved values at 190 and 194, ending
// at 198. ReadScheduleBlock uses the same offsets, so both must change together.
bool WriteScheduleBlock(std::ostream& out, const ScheduleInformationBlock& session) {
    unsigned char fixed[kFixed] = {};
    std::memcpy(fixed, session.name, sizeof session.name);
    PackSiteInfo(session.site, fixed + 10);
    PackPositionInfo(session.position, fixed + 103);
    PutTime(fixed + 167, session.start);
    PutTime(fixed + 173, session.stop);
    std::memcpy(fixed + 179, session.weekdays, sizeof session.weekdays);
    PutLE(fixed + 186, static_cast<int32_t>(session.logs.size()));
    PutLE(fixed + 190, session.reserved1);
    PutLE(fixed + 194, session.reserved2);
    out.write(reinterpret_cast<const char*>(fixed), sizeof fixed);
    for (const LogInfoStruct& log : session.logs) {
        unsigned char record[LogInfoStruct::kSize];
        PackLogInfo(log, record);
        out.write(reinterpret_cast<const char*>(record), sizeof record);
    }
    // A stream that has failed stays failed, so this one test covers all the writes above.
    return out.good();
}

bool ReadScheduleBlock(std::istream& in, ScheduleInformationBlock& session, std::streamoff maxLogs,
                       std::string* why) {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    unsigned char fixed[kFixed];
    // The fields are filled before they are checked, so after a false return the session may be
    // partly read.
    if (!in.read(reinterpret_cast<char*>(fixed), sizeof fixed)) return fail("is cut short");
    std::memcpy(session.name, fixed, sizeof session.name);
    session.site = UnpackSiteInfo(fixed + 10);
    session.position = UnpackPositionInfo(fixed + 103);
    session.start = TimeAt(fixed + 167);
    session.stop = TimeAt(fixed + 173);
    std::memcpy(session.weekdays, fixed + 179, sizeof session.weekdays);
    session.logCount = GetLE<int32_t>(fixed + 186);
    session.reserved1 = GetLE<int32_t>(fixed + 190);
    session.reserved2 = GetLE<int32_t>(fixed + 194);
    session.logs.clear();
    const char* bad = nullptr;
    if (!ReadStop(session, bad)) return fail(bad);
    if (session.logCount < 0) return fail("has a negative log count (" + std::to_string(session.logCount) + ")");
    // Tested before the loop, so a damaged count is refused at once and not after reading whatever
    // follows as logs.
    if (session.logCount > maxLogs)
        return fail("claims " + std::to_string(session.logCount) + " logs but the file ends before them");
    for (int32_t i = 0; i < session.logCount; ++i) {
        unsigned char record[LogInfoStruct::kSize];
        if (!in.read(reinterpret_cast<char*>(record), sizeof record)) return fail("is cut short");
        session.logs.push_back(UnpackLogInfo(record));
    }
    return true;
}

// Only reading opens the file here. When writing, the path is just remembered for Close.
TFileSchedule::TFileSchedule(const std::filesystem::path& path, std::ios::openmode mode)
    : path_(path), writing_((mode & std::ios::out) != 0) {
    if (!writing_) {
        auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
        opened_ = file->is_open();
        in_ = std::move(file);
    }
}

// path_ stays empty for a memory schedule, which is how Close knows there is nothing to save.
TFileSchedule::TFileSchedule(std::string bytes, std::ios::openmode mode) : writing_((mode & std::ios::out) != 0) {
    if (!writing_) in_ = std::make_unique<std::istringstream>(std::move(bytes));
    opened_ = true;
}

TFileSchedule::~TFileSchedule() = default;

// A schedule being written counts as open until Close; one being read, until Close drops its
// stream.
bool TFileSchedule::IsOpen() const { return writing_ ? !closed_ : opened_ && in_; }

void TFileSchedule::SetReceiverType(int type) {
    if (type >= 1 && type <= 7)
        header_.SetRevision(2, static_cast<unsigned char>(type));
    else
        header_.SetRevision(0, 0);
}

int TFileSchedule::GetReceiverType() const {
    unsigned char major = 0, minor = 0;
    header_.GetRevision(major, minor);
    return major == 2 && minor >= 1 && minor <= 7 ? minor : 0;
}

// Receiver types count from 1 and config types from 0: type 3 asks for config type 2, and an
// unknown type, 0, asks for -1.
QuintabeDialect TFileSchedule::Dialect() const { return DialectOfConfigType(GetReceiverType() - 1); }

// Copies the header as it stands, so the receiver type must be set before. WriteBlocks goes on
// from where this leaves the stream.
void TFileSchedule::WriteHeader() {
    out_.clear();
    out_.seekp(0);
    out_ << header_;
}

// All checks come before the first output, so a refused call adds nothing after the header.
bool TFileSchedule::WriteBlocks(std::span<const ScheduleInformationBlock> sessions) {
    if (!header_.IsRevision(2)) {
        Fail("The receiver type is not one of 1 to 7, so the schedule could not be read back");
        return false;
    }
    if (count_ < 0 || count_ > kMaxSessions) {
        Fail("A schedule holds at most " + std::to_string(kMaxSessions) + " sessions, not " + std::to_string(count_));
        return false;
    }
    if (static_cast<std::size_t>(count_) > sessions.size()) {
        Fail("The count " + std::to_string(count_) + " is more than the " + std::to_string(sessions.size()) +
             " sessions given");
        return false;
    }
    for (short i = 0; i < count_; ++i) {
        // The reader's own stop rule is tried on a copy. The session itself is written with the
        // stop time it was given.
        ScheduleInformationBlock readBack = sessions[i];
        const char* bad = nullptr;
        if (!ReadStop(readBack, bad)) {
            Fail("Session " + std::to_string(i + 1) + " " + bad);
            return false;
        }
        // Nothing separates the count from the first name: 3 sessions, the first named "5A", would
        // read back as 35. The rule is applied to every session, not just the first.
        if (sessions[i].name[0] >= '0' && sessions[i].name[0] <= '9') {
            Fail("Session " + std::to_string(i + 1) + " is named \"" + std::string(FieldText(sessions[i].name)) +
                 "\": a configuration name must not begin with a digit");
            return false;
        }
    }
    out_ << std::to_string(count_);
    for (short i = 0; i < count_; ++i) WriteScheduleBlock(out_, sessions[i]);
    if (!out_) Fail("The schedule could not be written");
    return valid_;
}

bool TFileSchedule::Close() {
    if (!writing_) {
        in_.reset();
        return true;
    }
    if (closed_) return valid_;
    // Set before saving, so a second Close repeats the first result and does not save again.
    closed_ = true;
    if (!valid_) return false;  // never save a schedule that was refused half-way
    if (path_.empty()) return true;
    std::string why;
    if (!os::SaveFileAtomically(path_, out_.str(), &why)) Fail(why);
    return valid_;
}

void TFileSchedule::Fail(const std::string& why) {
    // Later failures are often consequences of the first, so only the first reason is kept.
    if (valid_) error_ = why;
    valid_ = false;
}

void TFileSchedule::ReadHeader() {
    if (!IsOpen()) {
        Fail("The schedule file cannot be opened");
        return;
    }
    in_->clear();
    in_->seekg(0, std::ios::end);
    // ReadBlock measures the room left for logs against this size.
    size_ = in_->tellg();
    *in_ >> header_;
    long count = 0;
    unsigned char major = 0, minor = 0;
    header_.GetRevision(major, minor);
    // The first test that fails gives the reason, and the count is read only after a good header.
    // On failure count_ keeps its former value, so a loop over it must test IsValid too.
    if (!header_.IsStreamGood())
        Fail("The file is shorter than its 128-byte header");
    else if (!header_.IsValid(0))
        Fail("The file does not begin with the suite's file header");
    else if (major != 2)
        Fail("The file's revision is " + std::to_string(major) + "." + std::to_string(minor) +
             "; a schedule file has revision 2");
    else if (!ReadCountText(*in_, count))
        Fail("The file has no session count after its header");
    else if (count < 0 || count > kMaxSessions)
        Fail("The file claims " + std::to_string(count) + " sessions; a schedule holds 0 to " +
             std::to_string(kMaxSessions));
    else
        count_ = static_cast<short>(count);
}

ScheduleInformationBlock TFileSchedule::ReadBlock() {
    ScheduleInformationBlock session;
    if (!valid_ || !IsOpen()) return session;
    const std::string which = "Session " + std::to_string(++read_) + " ";
    const std::streamoff here = in_->tellg();
    // In a 1000-byte file, a session at 131 leaves 1000 - 131 - 198 = 671 bytes, room for 4 logs
    // of 142. Later sessions' bytes are included, so this is an upper bound only.
    const std::streamoff logRoom = here < 0 ? 0 : size_ - here - static_cast<std::streamoff>(kFixed);
    const std::streamoff maxLogs = logRoom < 0 ? 0 : logRoom / static_cast<std::streamoff>(LogInfoStruct::kSize);
    std::string why;
    if (!ReadScheduleBlock(*in_, session, maxLogs, &why)) {
        Fail(which + why);
        return ScheduleInformationBlock();
    }
    // A session that fails here is still returned as read, unlike one that was cut short; the
    // caller must look at IsValid.
    Validate(session, which);
    return session;
}

bool TFileSchedule::Validate(const ScheduleInformationBlock& session, const std::string& which) {
    const std::string why = SessionProblem(session, Dialect());
    if (!why.empty()) Fail(which + why);
    return why.empty();
}

std::string SessionProblem(const ScheduleInformationBlock& s, QuintabeDialect dialect) {
    // The text continues "Session 2 ", as in "has in log 1 the port 5, outside 1 to 4". Only the
    // first problem found is told, in the order logs, position, site.
    auto outside = [](const std::string& field, double value, const std::string& range) {
        return "has " + field + " " + Number(value) + ", outside " + range;
    };
    const int lastLog = LogNameCount(dialect) - 1;
    for (std::size_t i = 0; i < s.logs.size(); ++i) {
        const LogInfoStruct& log = s.logs[i];
        const std::string which = "in log " + std::to_string(i + 1) + " the ";
        if (!InRange(log.trigger, 0, 1)) return outside(which + "trigger", log.trigger, "0 to 1");
        if (!InRange(log.period, 0, 3600)) return outside(which + "period", log.period, "0 to 3600 s");
        if (!InRange(log.port, 1, 4)) return outside(which + "port", log.port, "1 to 4");
        if (!InRange(log.logIndex, 0, lastLog))
            return outside(which + "log index", log.logIndex, "0 to " + std::to_string(lastLog));
    }
    const PositionInfoBlock& p = s.position;
    if (!InRange(p.positionStatus, 0, 3)) return outside("the position status", p.positionStatus, "0 to 3");
    // The numbers are checked whatever the status, so even a session without a position needs them
    // in range.
    if (!InRange(p.latitude, -90, 90)) return outside("the latitude", p.latitude, "-90 to 90");
    if (!InRange(p.longitude, -360, 360)) return outside("the longitude", p.longitude, "-360 to 360");
    if (!InRange(p.height, -1000, 100000)) return outside("the height", p.height, "-1000 to 100000 m");
    if (!InRange(p.time, 0, 100)) return outside("the averaging time", p.time, "0 to 100 h");
    if (!InRange(p.horizontal, 0, 100)) return outside("the horizontal limit", p.horizontal, "0 to 100 m");
    if (!InRange(p.vertical, 0, 100)) return outside("the vertical limit", p.vertical, "0 to 100 m");
    const StaticSiteInfoBlock& site = s.site;
    if (!InRange(site.siteStatus, 0, 1)) return outside("the site status", site.siteStatus, "0 to 1");
    if (!InRange(site.antennaHeight, -100, 100))
        return outside("the antenna height", site.antennaHeight, "-100 to 100 m");
    if (!InRange(site.minSats, 0, 9)) return outside("the minimum of satellites", site.minSats, "0 to 9");
    if (!InRange(site.eCutoff, 0, 90)) return outside("the elevation mask", site.eCutoff, "0 to 90 degrees");
    return {};
}

ScheduleFileContents ReadScheduleFile(TFileSchedule& file) {
    ScheduleFileContents contents;
    file.ReadHeader();
    contents.receiverType = file.GetReceiverType();
    for (short i = 0; i < file.GetCount() && file.IsValid(); ++i) {
        ScheduleInformationBlock session = file.ReadBlock();
        // The session just read may be the one that made the file invalid, so it is added only
        // after another test.
        if (file.IsValid()) contents.sessions.push_back(std::move(session));
    }
    contents.valid = file.IsValid();
    if (!contents.valid) {
        // All or nothing: one bad session also discards the good ones before it, while the
        // receiver type is kept.
        contents.sessions.clear();
        contents.error = file.ErrorText();
    }
    return contents;
}

ScheduleFileContents ReadScheduleFile(const std::filesystem::path& path) {
    TFileSchedule file(path, std::ios::in);
    return ReadScheduleFile(file);
}

bool WriteScheduleFile(const std::filesystem::path& path, int receiverType,
                       std::span<const ScheduleInformationBlock> sessions, std::string* error) {
    TFileSchedule file(path, std::ios::out);
    file.SetReceiverType(receiverType);
    file.WriteHeader();
    // Capped before the cast: 65537 sessions would otherwise wrap to 1 and pass the limit, whereas
    // 32767 is refused.
    file.SetCount(static_cast<short>(std::min<std::size_t>(sessions.size(), SHRT_MAX)));
    // After a refusal Close is not reached, so a file already at the path stays as it was.
    const bool ok = file.WriteBlocks(sessions) && file.Close();
    if (!ok && error) *error = file.ErrorText();
    return ok;
}
