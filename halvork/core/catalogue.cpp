/*
 * Translates between the numeric codes stored in a log and the words a receiver or user sees, and
 * expands a corrections format into the logs it stands for. The codes are indexes into the
 * constant tables below, so parsing is a search for the index and naming is a bounds-checked
 * lookup. A format name is first turned into a set index, which then selects the logs to append.
 * Separate functions derive the interface mode and check station ids from the format name, and
 * word comparisons ignore case throughout.
 */
#include "halvork/core/catalogue.h"

#include <charconv>

#include "halvork/core/model.h"
#include "platform/os/textcase.h"

namespace halvork {
namespace {

// Both pointers must be non-null, since they are turned into std::string; a message without a
// description has "" instead.
struct Message {
    const char* name;
    const char* description;
};

// Codes 6 to 8 take the suffix unless the model is HalvorE DX.
constexpr Message kMessages[kLastLogMessage + 1] = {
    {"", ""},
    {"almanacb", "Raw GPS almanac"},
    {"cmrobs", "Trimble format reference station satellite observations"},
    {"cmrplus", ""},
    {"cmrref", "Trimble format reference station position information"},
    {"extlevelsb", "Receiver status information"},
    {"gloalmanacb", "GLONASS almanac data"},
    {"gloclockb", "GLONASS clock information"},
    {"gloephemerisb", "GLONASS ephemeris data"},
    {"ionutcb", "GPS iono and clock data"},
    {"rangecmpb", "Raw satellite measurements (compressed)"},
    {"rawephemb", "Raw GPS ephemeris"},
    {"rtca1", ""},
    {"rtcaobs", "RTCA reference station satellite observations"},
    {"rtcaref", "RTCA reference station position information"},
    {"rtcaobs2", "RTCA reference station satellite observations 2"},
    {"rtcm1", "RTCM differential corrections"},
    {"rtcm3", "RTCM type 3 differential corrections"},
    {"rtcm1819", "RTCM type 18 19 differential corrections"},
    {"rtcm2021", "RTCM type 20 21 differential corrections"},
    {"rtcm22", "RTCM type 22 differential corrections"},
    {"rtcm32", "RTCM type 32 GLONASS base station parameters"},
    {"rtcm1004", "RTCM v3.0 expanded L1/L2 RTK observables"},
    {"rtcm1006", "RTCM v3.0 base station antenna reference point with antenna height"},
    {"rtcm1012", "RTCM v3.0 GLONASS observables"},
    {"rtkpos", "RTK computed position"},
    {"rxstatuseventb", "Receiver status information"},
    {"gpgga", "Position log"},
    {"gpgsv", "Velocity log"},
    {"gpgsa", "Satellite reception data"},
    {"gpvtg", "Vector track and speed over ground"},
    {"gpzda", "Data and time"},
    {"rtcm1033", "RTCM v3.0 RTK Base Receiver Manufacturer"},
};

// Each value is the message's row in kMessages, so the two lists must keep the same order:
// kAlmanacb = 1 is row 1 and kRtcm1033 = 32 the last. A message inserted in the middle would shift
// the codes of those after it.
enum : int8_t {
    kAlmanacb = 1, kCmrobs, kCmrplus, kCmrref, kExtlevelsb, kGloalmanacb, kGloclockb, kGloephemerisb, kIonutcb,
    kRangecmpb, kRawephemb, kRtca1, kRtcaobs, kRtcaref, kRtcaobs2, kRtcm1, kRtcm3, kRtcm1819, kRtcm2021, kRtcm22,
    kRtcm32, kRtcm1004, kRtcm1006, kRtcm1012, kRtkpos, kRxstatuseventb, kGpgga, kGpgsv, kGpgsa, kGpvtg, kGpzda,
    kRtcm1033,
};

// The position is the LogTriggerCode value, which ParseLogTrigger stores as found; reordering the
// words would change their meaning.
constexpr const char* kTriggers[] = {"ONTIME", "ONCHANGED", "ONNEW"};
// The position is the number kept in Log.Port. LogPortName checks against a literal 6, so a port
// added here needs that bound raised.
constexpr const char* kPorts[] = {"COM1", "COM2", "AUX", "FILE", "XCOM2", "XCOM3"};

// Compares a wide name with an ASCII word.
bool EqualsNoCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t c = a[i];
        // The range check must come before the cast: U+0143 cut to 8 bits is 0x43, and would pass
        // for 'C'.
        if (c > 0x7F || os::FoldCase(static_cast<char>(c)) != os::FoldCase(b[i]))
            return false;
    }
    return true;
}

// Returns the position in the table, or -1. The table's size is deduced, so added words are
// searched without further change.
template <size_t N>
int IndexOfNoCase(const char* const (&words)[N], std::string_view word) {
    for (size_t i = 0; i < N; ++i)
        if (os::EqualsNoCase(word, words[i]))
            return static_cast<int>(i);
    return -1;
}

// Digits only: the receiver takes the id as it stands, so "1e3", "0x1A" or
// " 7" must not pass as numbers.
bool IsDecimalIdWithin(std::u16string_view id, long highest) {
    long value = 0;
    for (char16_t c : id) {
        if (c < u'0' || c > u'9')
            return false;
        // Testing the limit after each digit also keeps value from overflowing on a long id: with
        // highest 1023, "99999999" is refused at 9999. An empty id passes, so callers that need
        // one must check for it.
        value = value * 10 + (c - u'0');
        if (value > highest)
            return false;
    }
    return true;
}

}  // namespace

// Code 0, which ParseLogMessageName stores for an unknown word, gives the empty name here.
std::string LogMessageName(const Log& log) {
    return log.Message >= 1 && log.Message <= kLastLogMessage ? kMessages[log.Message].name : "";
}

bool ParseLogMessageName(Log& log, std::string_view word) {
    log.Message = 0;
    // Starts at 1 because row 0 is the placeholder for no message.
    for (int8_t code = 1; code <= kLastLogMessage; ++code)
        if (os::EqualsNoCase(word, kMessages[code].name))
            log.Message = code;
    return true;
}

std::string LogDescription(int message) {
    if (message < 1 || message > kLastLogMessage)
        return "";
    std::string text = kMessages[message].description;
    // The model is asked on each call, so the same code can give a different text once the model
    // changes.
    if (message >= kGloalmanacb && message <= kGloephemerisb && !IsHalvorEDx())
        text += " (Valid only for HalvorK RX receivers)";
    return text;
}

std::string LogTriggerText(const Log& log) {
    switch (log.Trigger) {
        case kOnTime: {
            // Fixed notation of the largest double takes 309 digits before the point, so 400
            // characters hold any period with its sign and one decimal.
            char period[400];
            // to_chars ignores the locale, so the decimal separator stays a point whatever the
            // program's language settings.
            const auto r = std::to_chars(period, period + sizeof period, log.DataRate, std::chars_format::fixed, 1);
            return std::string("ONTIME ") + std::string(period, r.ptr);
        }
        case kOnChanged: return "ONCHANGED";
        case kOnNew: return "ONNEW";
        default: return "";
    }
}

bool ParseLogTrigger(Log& log, std::string_view word, double period) {
    const int trigger = IndexOfNoCase(kTriggers, word);
    if (trigger < 0)
        return false;
    log.Trigger = static_cast<int8_t>(trigger);
    // Stored for ONCHANGED and ONNEW as well, although LogTriggerText shows the period for ONTIME
    // alone.
    log.DataRate = period;
    return true;
}

std::string LogPortName(const Log& log) { return log.Port >= 0 && log.Port < 6 ? kPorts[log.Port] : ""; }

// An unknown word returns false and leaves the log's port as it was.
bool ParseLogPortName(Log& log, std::string_view word) {
    const int port = IndexOfNoCase(kPorts, word);
    if (port < 0)
        return false;
    log.Port = static_cast<int8_t>(port);
    return true;
}

// Covers codes 6 to 8, the same range LogDescription marks. Correction messages that carry GLONASS
// data, such as rtcm1012, do not count.
bool IsGlonassLog(const Log& log) { return log.Message >= kGloalmanacb && log.Message <= kGloephemerisb; }

// Both "CMR+" and "CMRPLUS" lead to the same set. Since an unknown name also yields a valid index,
// the result cannot tell whether the name was recognised.
int CorrectionFormatIndex(std::u16string_view name) {
    const struct {
        const char* name;
        int set;
    } names[] = {
        {"CMR", kSetCmr},           {"CMR+", kSetCmrPlus},          {"CMRPLUS", kSetCmrPlus},
        {"RTCA", kSetRtca},         {"RTCM1819", kSetRtcm1819},     {"RTCM2021", kSetRtcm2021},
        {"RTCMV3", kSetRtcmV3},     {"NMEA Position", kSetNmeaPosition}, {"NMEA Pos & Vel", kSetNmeaPosVel},
        {"NMEA All", kSetNmeaAll},
    };
    // Without regard to case: a format read back from a receiver as "cmr"
    // must not get the logs of another format.
    for (const auto& n : names)
        if (EqualsNoCase(name, n.name))
            return n.set;
    return kSetRtcm1819;
}

// This and the next function must agree with the dgps and glonass branches in AppendFormatLogs,
// where a set without the option ignores the flag.
bool FormatHasDgpsOption(int set) { return set == kSetRtca || set == kSetRtcm1819 || set == kSetRtcm2021; }
bool FormatHasGlonassOption(int set) { return set == kSetRtca || set == kSetRtcm1819 || set == kSetRtcmV3; }

// Adds to the end of logs and keeps what is there. For kSetRtcm1819 at rate 1 with dgps but not
// glonass it appends rtcm1819 at 1, rtcm3 and rtcm22 at 10, and rtcm1 at 1. The glonassData flag
// counts for file recording alone.
void AppendFormatLogs(LogList& logs, int set, double rate, int8_t port, bool dgps, bool glonass, bool glonassData) {
    const auto add = [&](int8_t message, int8_t trigger, double period) {
        // The braces fill Log by position, so the order of message, trigger, port and period must
        // follow the fields of Log.
        logs.push_back(Log{message, trigger, port, period});
    };
    const auto onTime = [&](int8_t message, double period) { add(message, kOnTime, period); };
    switch (set) {
        case kSetCmr:
            onTime(kCmrobs, rate);
            onTime(kCmrref, 10);
            break;
        case kSetCmrPlus:
            onTime(kCmrobs, rate);
            onTime(kCmrplus, 1);
            break;
        case kSetFileRecording:
            onTime(kRangecmpb, rate);
            // Logs sent on change or when new have no period of their own and carry 0.
            add(kAlmanacb, kOnChanged, 0);
            add(kRawephemb, kOnChanged, 0);
            add(kIonutcb, kOnChanged, 0);
            onTime(kExtlevelsb, 60);
            add(kRxstatuseventb, kOnNew, 0);
            if (glonassData) {
                add(kGloalmanacb, kOnChanged, 0);
                add(kGloclockb, kOnChanged, 0);
                add(kGloephemerisb, kOnChanged, 0);
            }
            break;
        case kSetRtca:
            onTime(kRtcaref, 10);
            onTime(kRtcaobs, rate);
            if (dgps)
                onTime(kRtca1, rate);
            if (glonass)
                onTime(kRtcaobs2, rate);
            break;
        case kSetRtcm1819:
            onTime(kRtcm1819, rate);
            onTime(kRtcm3, 10);
            onTime(kRtcm22, 10);
            if (dgps)
                onTime(kRtcm1, rate);
            if (glonass)
                onTime(kRtcm32, 10);
            break;
        case kSetRtcm2021:
            onTime(kRtcm2021, rate);
            onTime(kRtcm3, 10);
            onTime(kRtcm22, 10);
            if (dgps)
                onTime(kRtcm1, rate);
            break;
        case kSetRtcmV3:
            onTime(kRtcm1004, rate);
            onTime(kRtcm1006, 10);
            onTime(kRtcm1033, 10);
            if (glonass)
                onTime(kRtcm1012, rate);
            break;
        case kSetNmeaPosition:
            onTime(kGpgga, rate);
            break;
        case kSetNmeaPosVel:
            onTime(kGpgga, rate);
            onTime(kGpgsv, rate);
            break;
        case kSetNmeaAll:
            for (int8_t m : {kGpgga, kGpgsv, kGpgsa, kGpvtg, kGpzda})
                onTime(m, rate);
            break;
        default:
            break;
    }
}

// Both RTCM 18/19 and 20/21 become "RTCM", the name IsValidStationId knows; it refuses "RTCM1819"
// itself. Unlike CorrectionFormatIndex, an unknown name gets no default.
std::string InterfaceModeOfFormat(const Corrections& port) {
    const std::u16string_view f = port.TraFormat;
    if (EqualsNoCase(f, "CMR") || EqualsNoCase(f, "CMR+") || EqualsNoCase(f, "CMRPLUS"))
        return "CMR";
    if (EqualsNoCase(f, "RTCA"))
        return "RTCA";
    if (EqualsNoCase(f, "RTCMV3"))
        return "RTCMV3";
    if (EqualsNoCase(f, "RTCM1819") || EqualsNoCase(f, "RTCM2021"))
        return "RTCM";
    return "";
}

// The format decides the rule: a number up to 1023 or 31, four letters or digits for RTCA, or no
// rule for the listed services. An unknown format is refused whatever the id.
bool IsValidStationId(std::u16string_view format, std::u16string_view id, bool partial) {
    if (!partial && id.empty())
        return false;
    if (EqualsNoCase(format, "RTCM") || EqualsNoCase(format, "RTCMV3"))
        return IsDecimalIdWithin(id, 1023);
    // The limit holds for a partial id too, since typing more digits cannot make "32" smaller.
    if (EqualsNoCase(format, "CMR") || EqualsNoCase(format, "CMR+") || EqualsNoCase(format, "CMRPLUS"))
        return IsDecimalIdWithin(id, 31);
    if (EqualsNoCase(format, "RTCA")) {
        // Only the length is relaxed while typing: "AB" passes as partial, but "A-" fails either
        // way.
        if (!partial && id.size() != 4)
            return false;
        for (char16_t c : id)
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
                return false;
        return true;
    }
    for (const char* any : {"OMNISTAR", "CDGPS", "SBAS", "AUTO", "NONE"})
        if (EqualsNoCase(format, any))
            return true;
    return false;
}

// "0" and "AAAA" both pass the full check in IsValidStationId for their formats, so a default can
// be used without further editing.
WideString DefaultStationId(std::u16string_view format) {
    for (const char* numeric : {"RTCM", "CMR", "CMR+", "CMRPLUS", "RTCMV3"})
        if (EqualsNoCase(format, numeric))
            return u"0";
    if (EqualsNoCase(format, "RTCA"))
        return u"AAAA";
    return u"";
}

}  // namespace halvork
