/*
 * Turns schedule files and log groups into plain text and writes a schedule back into memory for
 * comparison. Small formatters render texts, doubles and raw bytes as ASCII, and the record
 * printers for sites, positions and logs build on them. The schedule view and the group view share
 * those record printers, so a change to one line layout shows in both. A failed read or write is
 * reported through the error text, not printed here.
 */
#include "win/apps/dunmoth/quintabe/tools/dumps.h"

#include <charconv>
#include <sstream>

#include "platform/os/atomicfile.h"

namespace {

// Bytes outside 32 to 126, the quote and the backslash become \x and two hex digits, so the bytes
// c3 a9 come out as \xc3\xa9 and a record stays on one line.
template <std::size_t N>
std::string Quoted(const char (&field)[N]) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : FieldText(field)) {
        // Where char is signed, a byte such as 0xC3 is negative, and without this cast the shift
        // below would index in front of the digit table.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 32 && b < 127 && b != '"' && b != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out + "\"";
}

// Seventeen significant digits identify a double exactly, so two different values never print
// alike; 0.025 comes out as 0.025000000000000001. The result does not depend on the locale.
std::string Number(double value) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return ec == std::errc() ? std::string(text, end) : "?";
}

std::string Hex(const uint8_t* bytes, std::size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

void DumpSite(std::ostream& out, const StaticSiteInfoBlock& s) {
    // The int{...} conversions print a number even where the field has a character type, which the
    // stream would write as a raw character.
    out << "  site status=" << int{s.siteStatus} << " name=" << Quoted(s.siteName) << " model=" << Quoted(s.antennaModel)
        << " height=" << Number(s.antennaHeight) << " number=" << Quoted(s.antennaNumber) << " minsats=" << s.minSats
        << " cutoff=" << s.eCutoff << " autolog=" << int{s.autoLogSite}
        << " reserved=" << Hex(s.reserved, sizeof s.reserved) << "\n";
}

void DumpPosition(std::ostream& out, const PositionInfoBlock& p) {
    out << "  position status=" << p.positionStatus << " lat=" << Number(p.latitude) << " lon=" << Number(p.longitude)
        << " height=" << Number(p.height) << " time=" << Number(p.time) << " horizontal=" << Number(p.horizontal)
        << " vertical=" << Number(p.vertical) << "\n";
}

void DumpLog(std::ostream& out, std::size_t number, const LogInfoStruct& log) {
    out << "  log " << number << " index=" << log.logIndex << " trigger=" << log.trigger
        << " period=" << Number(log.period) << " offset=" << Number(log.offset) << " port=" << log.port
        << " description=" << Quoted(log.description) << "\n";
}

}  // namespace

std::string DumpSchedule(const ScheduleFileContents& schedule) {
    std::ostringstream out;
    out << "type " << schedule.receiverType << "\ncount " << schedule.sessions.size() << "\n";
    for (std::size_t n = 0; n < schedule.sessions.size(); ++n) {
        const ScheduleInformationBlock& s = schedule.sessions[n];
        out << "session " << n + 1 << " name " << Quoted(s.name) << "\n";
        DumpSite(out, s.site);
        DumpPosition(out, s.position);
        out << "  start " << s.start.GetWeek() << " " << s.start.GetTimeOfWeek() << " stop " << s.stop.GetWeek() << " "
            << s.stop.GetTimeOfWeek() << " days ";
        // Any non-zero byte counts as a chosen day, so 1 and 0xFF print alike.
        for (uint8_t day : s.weekdays) out << (day ? '1' : '0');
        // This is the count stored in the record; the loop below goes by the logs actually held.
        out << "\n  logs " << s.logCount << " reserved " << s.reserved1 << " " << s.reserved2 << "\n";
        for (std::size_t i = 0; i < s.logs.size(); ++i) DumpLog(out, i + 1, s.logs[i]);
    }
    std::string text = out.str();
    // Drops the last line end, which callers add themselves. The text is never empty here, as the
    // type line is written first.
    text.pop_back();
    return text;
}

bool RoundTripSchedule(const std::filesystem::path& path, std::string* bytes, std::string* error) {
    ScheduleFileContents schedule = ReadScheduleFile(path);
    if (!schedule.valid) {
        *error = schedule.error;
        return false;
    }
    // The copy is built in file order: type, header, count, blocks. Its bytes are taken only after
    // Close has succeeded.
    TFileSchedule copy(std::string(), std::ios::out);
    copy.SetReceiverType(schedule.receiverType);
    copy.WriteHeader();
    copy.SetCount(static_cast<short>(schedule.sessions.size()));
    if (!copy.WriteBlocks(schedule.sessions) || !copy.Close()) {
        *error = copy.ErrorText();
        return false;
    }
    *bytes = copy.Bytes();
    return true;
}

std::string ListGroups(const VQuintabeGroupHelper& store) {
    std::string out, name;
    // Keys are tried from 1 upwards until a lookup fails, so a gap in the numbering ends the list.
    for (int n = 1; store.GetGroupNameByKey(name, store.GroupKey(n).c_str()); ++n)
        out += store.GroupKey(n) + "=" + name + "\n";
    return out;
}

// A name missing from the list is marked but still read, so the output shows what the store
// returns for it.
std::string ShowGroup(const VQuintabeGroupHelper& store, const char* name) {
    std::ostringstream out;
    out << "group " << name << (store.HasGroup(name) ? "" : " (not listed)") << "\n";
    const LogInfoList logs = store.ReadLogs(name);
    for (std::size_t i = 0; i < logs.size(); ++i) DumpLog(out, i + 1, logs[i]);
    DumpSite(out, store.ReadSiteInfo(name));
    DumpPosition(out, store.ReadPositionInfo(name));
    return out.str();
}
