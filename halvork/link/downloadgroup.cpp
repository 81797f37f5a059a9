// Downloading the receiver's POWERUP group: its port settings
// ("log groupcomconfiga") and its definition ("log groupdefa"), parsed into
// a configuration, with the mode, the ports' roles, formats and rates
// derived from what the receiver lists.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "halvork/core/catalogue.h"
#include "halvork/link/download.h"
#include "halvork/link/notice.h"
#include "halvork/link/receiver.h"
#include "halvork/link/replyfields.h"

namespace halvork {

namespace {

// The position here is the index into CorrectionPorts and RoverPorts, so the order has to agree
// with PortIndexOfLog below: "XCOM2" is 3 in both.
constexpr const char* kPortWords[5] = {"COM1", "COM2", "AUX", "XCOM2", "XCOM3"};

// A receiver's number in a 32-bit field: clamped, never wrapped.
int32_t Int32(double value) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // INT32_MIN; casting it to an integer would be undefined.
    if (!(value > INT32_MIN))
        return INT32_MIN;
    return value < INT32_MAX ? static_cast<int32_t>(value) : INT32_MAX;
}

bool IsNmea(int m) { return m >= 27 && m <= 31; }
bool IsRateBearing(int m) {
    return m == 2 || m == 10 || m == 12 || m == 13 || m == 16 || m == 18 || m == 19 || m == 22 || m == 23 ||
           IsNmea(m);
}
bool IsDgps(int m) { return m == 12 || m == 16; }
bool IsGlonassCorrection(int m) { return m == 15 || m == 21 || m == 24; }
// The transmit format a message names, or nullptr.
const char* FormatOfMessage(int m) {
    switch (m) {
    case 3: return "CMR+";
    case 4: return "CMR";
    case 12: case 13: case 14: return "RTCA";
    case 18: return "RTCM1819";
    case 19: return "RTCM2021";
    case 22: case 23: return "RTCMV3";
    default: return nullptr;
    }
}

// The port record of a log's port (COM1, COM2, AUX, XCOM2, XCOM3), -1 for the file.
int PortIndexOfLog(const Log& log) {
    switch (log.Port) {
    case kLogCom1: return 0;
    case kLogCom2: return 1;
    case kLogAux: return 2;
    case kLogXCom2: return 3;
    case kLogXCom3: return 4;
    default: return -1;
    }
}

// The period of the first rate-bearing message, -1 when there is none.
double LogListDataRate(const std::vector<Log>& logs) {
    for (const Log& log : logs)
        if (IsRateBearing(log.Message))
            return log.DataRate;
    return -1;
}

// The first log whose message names a format decides and logs without one are passed over:
// messages 15 then 12 give "RTCA". Empty when no log names a format.
WideString TransmitFormatOfLogs(const std::vector<Log>& logs) {
    for (const Log& log : logs)
        if (const char* f = FormatOfMessage(log.Message))
            return AnsiToWide(f);
    return {};
}

}  // namespace

void CheckNmeaLogCount(ComPortRoverSettings& port) {
    // Any other count, zero included, leaves RoverLogType as it was.
    switch (port.Logs.size()) {
    case 1: port.RoverLogType = 0; break;
    case 2: port.RoverLogType = 1; break;
    case 5: port.RoverLogType = 2; break;
    default: ShowNotice("Incorrect NMEA log count.", "Error", os::MB_OK); break;
    }
}

// Walks the reply field by field, so each path through an entry has to use up the same number of
// fields or the following entries are read out of step. On a false return the ports read so far
// keep their new values.
bool ParseGroupComConfig(std::string_view reply, ISGroup* group) {
    if (!group)
        return false;
    ReplyFields fields(reply);
    std::optional<std::string> name = fields.Next();
    if (!name)
        return false;
    // A reply for another group changes nothing here; DownloadGroup still turns it down when the
    // definition's name does not match either.
    if (RemoveQuotes(*name) != "POWERUP")
        return fields.MoreText();
    std::optional<std::string> count = fields.Next();
    if (!count)
        return false;
    // A count of zero or less reads no ports and still succeeds; one larger than the reply fails
    // once a needed field is missing.
    for (long e = 0, n = IntegerField(*count); e < n; ++e) {
        std::optional<std::string> word = fields.Next();
        if (!word)
            return false;
        const auto* at = std::find(std::begin(kPortWords), std::end(kPortWords), *word);
        if (at == std::end(kPortWords)) {
            // An entry has 13 fields after its port word: 1 skipped, the speed, 6 for line
            // settings, 2 interface modes and 3 skipped.
            fields.SkipFields(13);
            continue;
        }
        ComPortCorrections& port = group->CorrectionPorts[at - std::begin(kPortWords)];
        fields.SkipFields(1);
        std::optional<std::string> baud = fields.Next();
        if (!baud)
            return false;
        if (const long rate = IntegerField(*baud); rate == 0) {
            // Steps over the four line settings and the two fields the other branch skips, so both
            // branches stop at the receive mode. A zero speed leaves Speed and CustomSetting
            // untouched.
            fields.SkipFields(6);
        } else {
            port.Settings.Speed = Int32(static_cast<double>(rate));
            port.CustomSetting = true;
            std::optional<std::string> parity = fields.Next(), data = fields.Next(), stop = fields.Next(),
                                       flow = fields.Next();
            if (!parity || !data || !stop || !flow)
                return false;
            ParseParityText(port.Settings, *parity);
            port.Settings.DataBits = Int32(static_cast<double>(IntegerField(*data)));
            port.Settings.StopBits = Int32(static_cast<double>(IntegerField(*stop)));
            ParseFlowText(port.Settings, *flow);
            fields.SkipFields(2);
        }
        std::optional<std::string> rx = fields.Next(), tx = fields.Next();
        if (!rx || !tx)
            return false;
        ParseRxInterfaceMode(port.Settings, *rx);
        ParseTxInterfaceMode(port.Settings, *tx);
        fields.SkipFields(3);
    }
    return true;
}

namespace {

// Takes one log of eight fields: message, trigger, period, port and four that are skipped. The
// flag is only ever set here, so the caller has to clear it before the first log.
bool ParseGroupLog(ReplyFields& fields, bool* glonassSeen, ISGroup* group) {
    Log log;
    std::optional<std::string> message = fields.Next();
    if (!message)
        return false;
    if (message->find("GLO") != std::string::npos)
        *glonassSeen = true;
    ParseLogMessageName(log, *message);
    std::optional<std::string> trigger = fields.Next(), period = fields.Next();
    if (!trigger || !period)
        return false;
    ParseLogTrigger(log, *trigger, NumberField(*period));
    std::optional<std::string> port = fields.Next();
    if (!port)
        return false;
    ParseLogPortName(log, *port);
    const int index = PortIndexOfLog(log);
    // The port picks the record and the message picks the list: with message 28 a COM2 log goes to
    // RoverPorts[1], with message 3 to CorrectionPorts[1]. Logs without a port record go to the
    // file, whatever their message.
    if (index < 0)
        group->File.Logs.push_back(log);
    else if (IsNmea(log.Message))
        group->RoverPorts[index].Logs.push_back(log);
    else
        group->CorrectionPorts[index].Logs.push_back(log);
    fields.SkipFields(4);
    return true;
}

// Bit 2 is tested after bit 1 and so wins when both are set: flags 3 give an enabled base without
// a fixed position. With neither bit, Enabled and FixedPos keep their earlier values. Bit 4 is
// inverted: flags 0xA (2 + 8) give an averaging base, PtOnStartup true and CustomID true.
void ApplyGroupFlags(unsigned long flags, ISGroup* group) {
    if (flags & 1) {
        group->RtkBase.Enabled = true;
        group->RtkBase.FixedPos = true;
    }
    if (flags & 2) {
        group->RtkBase.Enabled = true;
        group->RtkBase.FixedPos = false;
    }
    group->File.PtOnStartup = !(flags & 4);
    group->RtkBase.CustomID = (flags & 8) != 0;
}

}  // namespace

// First reads the fields in the receiver's order, then derives modes and roles from the stored
// result. The derivation also needs the ports' interface modes, so ParseGroupComConfig has to have
// filled the same group beforehand. A false return can leave the group partly filled.
bool ParseGroupDefinition(bool* glonassSeen, std::string_view reply, ISGroup* group) {
    if (!group || !glonassSeen)
        return false;
    ReplyFields fields(reply);
    auto next = [&](std::string* out) {
        std::optional<std::string> f = fields.Next();
        if (f)
            *out = std::move(*f);
        return f.has_value();
    };
    std::string name, antSn, antModel, height, cutoff, satLimit, flags, p1, p2, p3, site, format, id, logCount;
    if (!next(&name))
        return false;
    group->SetName(AnsiToWide(RemoveQuotes(name)).c_str());
    fields.SkipFields(1);
    if (!next(&antSn) || !next(&antModel) || !next(&height) || !next(&cutoff) || !next(&satLimit) || !next(&flags))
        return false;
    group->File.AntSN = AnsiToWide(RemoveQuotes(antSn));
    group->File.AntModel = AnsiToWide(RemoveQuotes(antModel));
    group->File.AntHgt = NumberField(height);
    // The fraction is cut off, not rounded: 10.7 becomes 10.
    group->ElevationMask = Int32(std::trunc(NumberField(cutoff)));
    group->File.MinSat = Int32(static_cast<double>(IntegerField(satLimit)));
    ApplyGroupFlags(HexField(flags), group);
    fields.SkipFields(1);
    if (!next(&p1) || !next(&p2) || !next(&p3))
        return false;
    // Starts at 0, becomes 1 for a base, and 2 further down as soon as a port has NMEA logs or
    // receives corrections; 2 overrides 1.
    group->GroupType = 0;
    RTKBaseLog& base = group->RtkBase;
    // The same three fields are a position for a fixed base, while an averaging base uses only the
    // first, so the flags must have been applied by now.
    if (base.FixedPos) {
        group->GroupType = 1;
        base.Position.SetLatitude(NumberField(p1));
        base.Position.SetLongitude(NumberField(p2));
        base.Position.SetHeight(NumberField(p3));
    } else if (base.Enabled) {
        group->GroupType = 1;
        // Rounds to the nearest whole number with halves going down: 0.125 * 60 is 7.5, less 0.5
        // is 7, so the result is 7.
        base.AvgMin = std::ceil(NumberField(p1) * 60 - 0.5);
    }
    fields.SkipFields(1);
    if (!next(&site) || !next(&format) || !next(&id))
        return false;
    group->File.PtName = AnsiToWide(RemoveQuotes(site));
    base.Format = AnsiToWide(RemoveQuotes(format));
    base.Id = AnsiToWide(RemoveQuotes(id));
    fields.SkipFields(5);
    if (!next(&logCount))
        return false;

    *glonassSeen = false;
    // One log cut short fails the whole definition, and nothing below is derived.
    for (long i = 0, n = IntegerField(logCount); i < n; ++i)
        if (!ParseGroupLog(fields, glonassSeen, group))
            return false;

    FileLog& file = group->File;
    file.Enabled = !file.Logs.empty();
    file.Glonass = file.Enabled && *glonassSeen;
    for (ComPortCorrections& port : group->CorrectionPorts)
        if (!port.Logs.empty())
            port.CorrType = 2;
    // RoverPortUsage ends as 2 for an idle port, 1 for one with NMEA logs and 0 for one receiving
    // corrections, which the next loop sets.
    for (ComPortRoverSettings& port : group->RoverPorts) {
        port.RoverPortUsage = 2;
        if (!port.Logs.empty()) {
            group->GroupType = 2;
            CheckNmeaLogCount(port);
            port.RoverPortUsage = 1;
            port.CorrType = 2;
        }
    }
    constexpr int kNone = 6, kVavuzod = 5;
    for (int i = 0; i < 5; ++i) {
        const ComPortSettings& s = group->CorrectionPorts[i].Settings;
        // A port counts as a corrections input only when its transmit mode is one of these two and
        // its receive mode is neither of them.
        const bool txPlain = s.TxInterfaceMode == kNone || s.TxInterfaceMode == kVavuzod;
        const bool rxCorrections = s.RxInterfaceMode != kNone && s.RxInterfaceMode != kVavuzod;
        if (txPlain && rxCorrections) {
            group->GroupType = 2;
            ComPortRoverSettings& rover = group->RoverPorts[i];
            // Replaces what the NMEA logs chose above. With usage 0, RoverLogType holds the
            // receive interface mode instead of the NMEA set: a port with two NMEA logs and
            // receive mode 3 goes from type 1 to type 3.
            rover.RoverPortUsage = 0;
            rover.RoverLogType = s.RxInterfaceMode;
            rover.RecFormat = AnsiToWide(InterfaceModeText(s.RxInterfaceMode));
            rover.CorrType = 1;
        }
    }
    // In a rover group the serial settings belong to the rover records, so they move over and the
    // corrections side is reset. This has to follow the loop above, which still reads the
    // interface modes from CorrectionPorts.
    if (group->GroupType == 2) {
        for (int i = 0; i < 5; ++i) {
            ComPortCorrections& corrections = group->CorrectionPorts[i];
            ComPortRoverSettings& rover = group->RoverPorts[i];
            rover.Settings = corrections.Settings;
            rover.CustomSetting = corrections.CustomSetting;
            corrections.Settings.Reset();
            corrections.CustomSetting = false;
        }
    }
    // Only the settings were moved; the correction logs are still in CorrectionPorts, whatever the
    // group type.
    for (ComPortCorrections& port : group->CorrectionPorts) {
        port.TraFormat = TransmitFormatOfLogs(port.Logs);
        port.TraDGPS = std::any_of(port.Logs.begin(), port.Logs.end(), [](const Log& l) { return IsDgps(l.Message); });
        port.TraGLOCorr = std::any_of(port.Logs.begin(), port.Logs.end(),
                                      [](const Log& l) { return IsGlonassCorrection(l.Message); });
    }
    // No rate-bearing log gives -1, and that or a zero period leaves the existing rate in place.
    // Only the first such log counts, even if a later one has a positive period.
    if (const double rate = LogListDataRate(file.Logs); rate > 0)
        file.DataRate = rate;
    for (ComPortCorrections& port : group->CorrectionPorts)
        if (const double rate = LogListDataRate(port.Logs); rate > 0)
            port.TraDataRate = rate;
    for (ComPortRoverSettings& port : group->RoverPorts)
        if (const double rate = LogListDataRate(port.Logs); rate > 0)
            port.TraDataRate = rate;
    return true;
}

// The wait has no upper limit while bytes keep coming, and a gap in which one read finds nothing
// ends the reply. The pause comes before the first read to give the receiver time to start
// answering.
std::string ISReceiver::CollectReply(int pauseMs) {
    do
        port_.Pause(pauseMs);
    while (port_.UpdateReadBuffer() > 0);
    std::string text(static_cast<size_t>(port_.FillCount()), '\0');
    port_.Read(text.data(), port_.FillCount(), 0, true);
    return text;
}

// The port settings are requested first because ParseGroupDefinition derives rover roles from
// them. Both parsers run even if the first fails, so `group` may be changed although the result is
// false. The flushes keep the answer to one command out of the next reply, whose fields are read
// from its start.
bool ISReceiver::DownloadGroup(ISGroup* group) {
    if (!group)
        return false;
    SendCommand("currentgroup POWERUP\r\n");
    port_.Flush();
    SendCommand("log groupcomconfiga\r\n");
    const bool ports = ParseGroupComConfig(CollectReply(200), group);
    port_.Flush();
    SendCommand("log groupdefa\r\n");
    bool glonassSeen = false;
    // A definition cut short is no download.
    const bool definition = ParseGroupDefinition(&glonassSeen, CollectReply(500), group);
    return ports && definition && group->Name == u"POWERUP";
}

}  // namespace halvork
