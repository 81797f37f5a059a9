/*
 * Turns a schedule block into receiver commands and a receiver's group record back into a block,
 * for the plain and IS dialects. Writing appends one string per command: the logs first, then
 * site, mode and position. Reading splits the record at commas, takes site and position through a
 * table of field numbers, then reads the logs at a fixed stride. Missing fields read as empty text
 * and numbers that do not parse as 0, so only an unknown log name or trigger word makes a record
 * fail.
 */
#include "win/apps/dunmoth/quintabe/session/groupwire.h"

#include <string>
#include <vector>

#include "classlib/base/numparse.h"
#include "indep/strutil/numtext.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"

namespace wire {

namespace {

std::string Real(double value) { return strFormatFixed(value, 6); }

std::string Triple(double a, double b, double c) { return Real(a) + "," + Real(b) + "," + Real(c); }

// The comma-separated fields of a record.
std::vector<std::string> Fields(std::string_view text) {
    // Empty fields are kept so that positions hold: "a,,b" gives three fields, and an empty text
    // gives one empty field.
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        size_t comma = text.find(',', at);
        fields.emplace_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos)
            return fields;
        at = comma + 1;
    }
}

const std::string& At(const std::vector<std::string>& f, size_t n) {
    // Static because a reference to it is returned for an index past the end and must outlive the
    // call.
    static const std::string kEmpty;
    return n < f.size() ? f[n] : kEmpty;
}

double RealOf(const std::string& text) {
    double v = 0;
    return boParseDouble(text.c_str(), &v) ? v : 0;
}

int IntOf(const std::string& text) {
    int32_t v = 0;
    return boParseLong(text.c_str(), &v) ? v : 0;
}

int HexOf(const std::string& text) {
    int v = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        // Stops at the first character that is no hex digit: "1a*" gives 26, and text that starts
        // with another character gives 0.
        if (d < 0)
            break;
        v = (v << 4) | d;
    }
    return v;
}

// The dialect's log index of a name (case ignored); -1 when unknown.
int LogIndexOf(QuintabeDialect dialect, const std::string& name) {
    for (int i = 0; i < LogNameCount(dialect); ++i)
        if (wire::EqualNoCase(LogName(dialect, i), name))
            return i;
    return -1;
}

// The shared part of both record layouts: the site and position fields,
// counted from 1 after the record's separator.
struct RecordLayout {
    // A word of 0 says that the layout has no such field. reals is the first of three fields in a
    // row, so a plain record's are 11, 12 and 13.
    size_t number, model, height, cutoff, minSats, flags, word, reals, site;
};
constexpr RecordLayout kPlainLayout{3, 4, 5, 6, 7, 8, 10, 11, 15};
constexpr RecordLayout kIsLayout{3, 4, 5, 6, 7, 8, 0, 10, 14};

void ParseSiteAndPosition(const std::vector<std::string>& f, const RecordLayout& l, bool is,
                          ScheduleInformationBlock* block) {
    auto text = [&](size_t n) {
        const std::string& t = At(f, n);
        // In an IS record two quote marks stand for an empty text; kept as they are, they would
        // count as a site setting and go back out in a command.
        return is && t == "\"\"" ? std::string() : WithoutControls(t);
    };
    StaticSiteInfoBlock& site = block->site;
    PositionInfoBlock& pos = block->position;
    // Both parts start afresh, so nothing from an earlier record survives in a block that is used
    // again.
    site = StaticSiteInfoBlock{};
    pos = PositionInfoBlock{};
    SetFieldText(site.antennaNumber, text(l.number));
    SetFieldText(site.antennaModel, text(l.model));
    site.antennaHeight = RealOf(At(f, l.height));
    site.eCutoff = IntOf(At(f, l.cutoff));
    site.minSats = IntOf(At(f, l.minSats));
    const int flags = HexOf(At(f, l.flags));
    // The low two bits are the position status, and bit 2 set means not static: flags "5" gives
    // status 1 and autoLogSite 0, which is sent back as "kinematic".
    pos.positionStatus = flags & 3;
    site.autoLogSite = (flags & 4) ? 0 : 1;
    if (l.word) {
        // The number is spread over four bytes, lowest first: 258 becomes 2, 1, 0, 0.
        uint32_t word = static_cast<uint32_t>(IntOf(At(f, l.word)));
        for (int i = 0; i < 4; ++i)
            pos.reserved[i] = static_cast<uint8_t>(word >> (8 * i));
    }
    const double a = RealOf(At(f, l.reals)), b = RealOf(At(f, l.reals + 1)), c = RealOf(At(f, l.reals + 2));
    // The same three fields hold coordinates when the status is 1 and averaging limits otherwise,
    // so the status must be decoded first.
    if (pos.positionStatus == 1) {
        pos.latitude = a, pos.longitude = b, pos.height = c;
    } else {
        pos.time = a, pos.horizontal = b, pos.vertical = c;
    }
    SetFieldText(site.siteName, text(l.site).substr(0, 32));
    // Derived, not read: any text or positive number marks the site as set. ConfigurationCommands
    // sends no site settings without it.
    site.siteStatus = (!FieldText(site.antennaNumber).empty() || !FieldText(site.antennaModel).empty() ||
                       !FieldText(site.siteName).empty() || site.antennaHeight > 0 || site.eCutoff > 0 ||
                       site.minSats > 0)
                          ? 1
                          : 0;
}

// One log entry; false when its name or trigger word is unknown.
bool ParseLog(QuintabeDialect dialect, const std::string& name, const std::string& trigger,
              const std::string& period, const std::string& port, bool portIsText, LogInfoList* logs) {
    LogInfoStruct log;
    log.logIndex = LogIndexOf(dialect, name);
    if (log.logIndex < 0)
        return false;
    if (wire::EqualNoCase(trigger, "ONCHANGED")) {
        log.trigger = 0;
    } else if (wire::EqualNoCase(trigger, "ONTIME")) {
        log.trigger = 1;
        // The period counts only for ONTIME; an ONCHANGED log ignores the record's value and keeps
        // the struct's default.
        log.period = RealOf(period);
    } else {
        return false;
    }
    // IS records name the port in words, plain ones by number. Anything but the two COM ports
    // becomes 3, which is written as FILE.
    if (portIsText)
        log.port = wire::EqualNoCase(port, "COM1") ? 1 : wire::EqualNoCase(port, "COM2") ? 2 : 3;
    else
        log.port = IntOf(port) == 1 ? 1 : IntOf(port) == 2 ? 2 : 3;
    // The description comes from the dialect's table, not the record; InterfaceProtocol needs it
    // when the block is sent again.
    SetFieldText(log.description, LogDescription(dialect, log.logIndex));
    logs->push_back(log);
    return true;
}

// The IS interface protocol for a log's description; "" for none.
const char* InterfaceProtocol(std::string_view description) {
    if (wire::StartsWithNoCase(description, "RTCA"))
        return "rtca";
    // Must be tested before plain "RTCM", which is a prefix of it and would choose "rtcm" for
    // version 3 logs too.
    if (wire::StartsWithNoCase(description, "RTCM v3"))
        return "rtcmv3";
    if (wire::StartsWithNoCase(description, "RTCM"))
        return "rtcm";
    if (wire::StartsWithNoCase(description, "Trimble"))
        return "cmr";
    return "";
}

// The commands that create block `b` on the receiver under the name `n`;
// false when a log is not in the dialect's table.
}  // namespace

bool ConfigurationCommands(const ScheduleInformationBlock& b, const std::string& n, bool is,
                           std::vector<std::string>* out) {
    const QuintabeDialect dialect = is ? QuintabeDialect::IS : QuintabeDialect::Plain;
    // Commands are appended without clearing the list, and on false those of the earlier logs
    // remain in it, so a caller must not send the list then.
    for (const LogInfoStruct& log : b.logs) {
        const char* logName = LogName(dialect, log.logIndex);
        if (!logName)
            return false;
        const std::string period = Real(log.period);
        if (!is) {
            std::string c = "group add " + n + " " + logName + " ";
            // Trigger 1 with a period of 5 gives "ontime 5.000000"; trigger 2 sends the bare
            // period.
            c += log.trigger == 0 ? "onchanged 0.0" : log.trigger == 1 ? "ontime " + period : log.trigger == 2 ? period : "";
            c += log.port == 1 ? " COM1" : log.port == 2 ? " COM2" : log.port == 3 ? " FILE" : "";
            out->push_back(c);
            continue;
        }
        // Only a COM port whose log has a known protocol gets an interface mode command, and it
        // goes ahead of the log itself.
        const char* protocol = InterfaceProtocol(FieldText(log.description));
        if ((log.port == 1 || log.port == 2) && *protocol)
            out->push_back("groupinterfacemode set " + n + (log.port == 1 ? " com1" : " com2") + " none " + protocol +
                           " on");
        out->push_back("grouplog add " + n + (log.port == 1 ? " COM1 " : log.port == 2 ? " COM2 " : " FILE ") + logName +
                       (log.trigger == 0 ? " onchanged 0.0" : log.trigger == 1 ? " ontime " + period : ""));
    }
    // The site, mode and position settings: plain "group add N what v",
    // IS "groupwhat set N v".
    auto set = [&](const char* plainWhat, const char* isWhat, const std::string& value) {
        out->push_back(is ? std::string("group") + isWhat + " set " + n + " " + value
                          : "group add " + n + " " + plainWhat + " " + value);
    };
    const StaticSiteInfoBlock& s = b.site;
    if (s.siteStatus) {
        set("ecutoff", "ecutoff", std::to_string(s.eCutoff));
        set("satlimit", "satlimit", std::to_string(s.minSats));
        set("aheight", "antheight", Real(s.antennaHeight));
        // Empty texts are skipped, since the command would otherwise end without a value.
        if (!FieldText(s.antennaNumber).empty())
            set("asn", "antsn", std::string(FieldText(s.antennaNumber)));
        if (!FieldText(s.antennaModel).empty())
            set("atype", "anttype", std::string(FieldText(s.antennaModel)));
    }
    set("mode", "mode", s.autoLogSite ? "static" : "kinematic");
    const PositionInfoBlock& p = b.position;
    // Status 0 sends no position at all. The plain dialect adds two zero fields for the one name
    // tested here.
    if (p.positionStatus == 1)
        set("pos fix", "fixpos", Triple(p.latitude, p.longitude, p.height) + (!is && n == "RTCM_1819" ? ",0,0" : ""));
    else if (p.positionStatus != 0)
        set("pos ave", "posave", Triple(p.time, p.horizontal, p.vertical));
    return true;
}

bool ParseGroupRecord(std::string_view record, bool is, ScheduleInformationBlock* block) {
    // Fields from 1; index 0 stands before the first.
    std::vector<std::string> f = Fields(record);
    f.insert(f.begin(), std::string());
    // Site and position are overwritten before any log is checked, so they have changed even when
    // the result is false.
    ParseSiteAndPosition(f, is ? kIsLayout : kPlainLayout, is, block);
    block->logs.clear();
    const QuintabeDialect dialect = is ? QuintabeDialect::IS : QuintabeDialect::Plain;
    // Plain: five fields a log from field 20 to an empty name; IS: as many
    // as field 22 says, eight fields each from field 23.
    const size_t first = is ? 23 : 20, width = is ? 8 : 5;
    // For plain records this is only an upper bound, as the empty name ends the loop. An IS count
    // that is too large ends the same way at the first missing field, and one of 0 or less reads
    // no logs.
    const int count = is ? IntOf(At(f, 22)) : static_cast<int>(f.size());
    for (int i = 0; i < count; ++i) {
        // The third log (i = 2) starts at field 30 in a plain record and at field 39 in an IS one.
        const size_t at = first + static_cast<size_t>(i) * width;
        if (At(f, at).empty())
            break;
        // Indexing f directly is allowed here because At has just found a non-empty field at this
        // place.
        if (!ParseLog(dialect, f[at], At(f, at + 1), At(f, at + 2), At(f, at + 3), is, &block->logs)) {
            block->logs.clear();
            return false;
        }
    }
    return true;
}

}  // namespace wire
