/*
 * Turns one ISGroup into the keys of a section and back again. WriteGroup and ReadGroup drive the
 * work: they set KeyPrefix for a part and hand the part on, and the Put and Get helpers below
 * build the key with SetKey before the base class converts the value. The logs of the file and the
 * ports share one run of numbers, counted by LogCount. On reading they are dealt out last, by port
 * code, because the parts must first show whether they are on. KeyPrefix is shared state, so
 * whoever changes it for a detour has to put it back.
 */
#include "halvork/core/groupprofile.h"

#include <string>
#include <utility>

namespace halvork {
namespace {

// The step through uint16_t gives negative numbers a defined low byte: -1 becomes 255, and 257
// becomes 1.
uint8_t LowByte(int16_t value) { return static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF); }

// Codes 27 to 31, both ends included, make ReadGroup try the rover record of a port before the
// correction record.
bool IsNmeaLog(const Log& log) { return log.Message >= 27 && log.Message <= 31; }

}  // namespace

// With the prefix "Com1" and the word "Speed" the current key becomes "Com1Speed". It stays
// current until the next SetKey, so a value must be read or written before another key is named.
void CGroupProfile::SetKey(std::string_view word) {
    keyName_.assign(KeyPrefix).append(word);
    SetAnsiFieldName(keyName_);
}

void CGroupProfile::WriteString(const WideString& text) {
    // Reading takes off a leading quote and then a trailing one: a text that
    // begins with a quote gets a pair of its own, so it reads back whole.
    if (!text.empty() && text.front() == u'"')
        WriteProfileString(u"\"" + text + u"\"");
    else
        WriteProfileString(text);
}

WideString CGroupProfile::ReadString() {
    WideString text;
    return GetProfileString(&text) == kProfileOk ? text : WideString();
}

void CGroupProfile::PutBool(std::string_view word, bool value) {
    SetKey(word);
    WriteProfileBool(&value);
}

// The value is cut to 16 bits before it is written, the same width that GetShort reads back.
void CGroupProfile::PutShort(std::string_view word, int32_t value) {
    SetKey(word);
    const int16_t v = static_cast<int16_t>(value);
    WriteProfileShort(&v);
}

void CGroupProfile::PutLong(std::string_view word, int32_t value) {
    SetKey(word);
    WriteProfileLong(&value);
}

void CGroupProfile::PutDouble(std::string_view word, double value) {
    SetKey(word);
    WriteProfileDouble(&value);
}

void CGroupProfile::PutText(std::string_view word, const WideString& value) {
    SetKey(word);
    WriteString(value);
}

// The Get helpers leave `value` alone and return false when the section, key or value is missing.
// Callers can therefore pass a field directly and keep its default.
bool CGroupProfile::GetBool(std::string_view word, bool& value) {
    SetKey(word);
    return GetProfileBool(&value) == kProfileOk;
}

bool CGroupProfile::GetShort(std::string_view word, int16_t& value) {
    SetKey(word);
    return GetProfileShort(&value) == kProfileOk;
}

bool CGroupProfile::GetLong(std::string_view word, int32_t& value) {
    SetKey(word);
    return GetProfileLong(&value) == kProfileOk;
}

bool CGroupProfile::GetDouble(std::string_view word, double& value) {
    SetKey(word);
    return GetProfileDouble(&value) == kProfileOk;
}

WideString CGroupProfile::GetText(std::string_view word) {
    SetKey(word);
    return ReadString();
}

// ---- writing

void CGroupProfile::WriteLogEntry(const Log& log) {
    // The caller's prefix is restored at the end, since WritePort still has keys of the port to
    // write after its logs.
    const std::string prefix = KeyPrefix;
    // The number runs on across all parts of the group, so if the file has two logs, the first log
    // of the next part is "Log2".
    KeyPrefix = "Log" + std::to_string(LogCount++);
    PutShort("Message", log.Message);
    PutShort("Port", log.Port);
    PutShort("Trigger", log.Trigger);
    PutDouble("DataRate", log.DataRate);
    KeyPrefix = prefix;
}

void CGroupProfile::WriteLogs(const LogList& logs) {
    for (const Log& log : logs)
        WriteLogEntry(log);
}

void CGroupProfile::WriteFileLog(const FileLog& file) {
    PutBool("Enabled", file.Enabled);
    // Kept while recording is off too: a file without it reads as GLONASS off.
    PutBool("GLONASS", file.Glonass);
    // The logs are skipped as well, so they take no numbers and are not counted in NumLogs.
    if (!file.Enabled)
        return;
    PutShort("MinSat", file.MinSat);
    PutDouble("DataRate", file.DataRate);
    PutBool("PtOnStartup", file.PtOnStartup);
    PutText("PtName", file.PtName);
    PutLong("PtNum", file.PtNum);
    PutText("AntModel", file.AntModel);
    PutDouble("AntHgt", file.AntHgt);
    PutText("AntSN", file.AntSN);
    WriteLogs(file.Logs);
}

void CGroupProfile::WriteCorrections(const Corrections& port) {
    PutShort("CorrType", port.CorrType);
    // Types 1 and 2 store different fields under the same key "Format", so a reader has to know
    // CorrType before it can place the text. Other types write nothing but the number.
    if (port.CorrType == 1) {
        PutText("Format", port.RecFormat);
        PutText("RecBaseID", port.RecBaseID);
    } else if (port.CorrType == 2) {
        PutText("Format", port.TraFormat);
        PutDouble("TraDataRate", port.TraDataRate);
        PutBool("TraDGPS", port.TraDGPS);
        PutBool("TraGLOCorr", port.TraGLOCorr);
    }
}

void CGroupProfile::WritePort(const ComPortCorrections& port) {
    WriteCorrections(port);
    // Type 0 means the port is off: neither its settings nor its logs are stored.
    if (port.CorrType == 0)
        return;
    WriteLogs(port.Logs);
    PutBool("CustomSetting", port.CustomSetting);
    if (port.CustomSetting) {
        PutLong("Speed", port.Settings.Speed);
        PutShort("SBits", port.Settings.StopBits);
        PutShort("DBits", port.Settings.DataBits);
        PutShort("Parity", port.Settings.Parity);
        PutShort("Flow", port.Settings.Flow);
    }
    PutBool("CustomPower", port.CustomPower);
}

void CGroupProfile::WriteRoverPort(const ComPortRoverSettings& port) {
    WritePort(port);
    if (port.CorrType == 0)
        return;
    PutLong("RoverPortUsage", port.RoverPortUsage);
    PutLong("RoverLogType", port.RoverLogType);
}

void CGroupProfile::WriteRtkBase(const RTKBaseLog& base) {
    PutBool("Enabled", base.Enabled);
    if (!base.Enabled)
        return;
    PutBool("FixedPos", base.FixedPos);
    // The coordinates and the averaging time exclude each other; just the one that FixedPos
    // selects reaches the file.
    if (base.FixedPos) {
        PutDouble("FixedPosN", base.Position.Latitude());
        PutDouble("FixedPosE", base.Position.Longitude());
        PutDouble("FixedPosH", base.Position.Height());
    } else {
        PutDouble("AvgMin", base.AvgMin);
    }
    PutBool("CustomID", base.CustomID);
    PutText("Format", base.Format);
    PutText("Id", base.Id);
}

void CGroupProfile::WriteGroup(const ISGroup& group) {
    SetBaseSectionName(group.Name.c_str());
    // A section made here gets each key once: none is looked for, as a group
    // of thousands of logs would otherwise have them all indexed.
    SetWritingNewKeys(FindSectionNameStart() < 0);
    // Numbering starts again at 0 for each group, as every section has its own Log0.
    LogCount = 0;
    KeyPrefix.clear();
    // Always quoted, so that blanks around it stay.
    SetKey("Desc");
    WriteProfileString(u"\"" + group.Description + u"\"");
    PutShort("ElevationMask", group.ElevationMask);
    PutShort("GroupType", group.GroupType);
    KeyPrefix = "FileLog";
    WriteFileLog(group.File);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kCorrectionPortPrefixes[i];
        WritePort(group.CorrectionPorts[i]);
    }
    KeyPrefix = "RTKLog";
    WriteRtkBase(group.RtkBase);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kRoverPortPrefixes[i];
        WriteRoverPort(group.RoverPorts[i]);
    }
    KeyPrefix.clear();
    // The count is known only after the last part has written its logs, so it comes at the end,
    // with the prefix cleared to give the plain key "NumLogs".
    PutShort("NumLogs", LogCount);
    // Left on, this would make later writes add a second line for a key that exists instead of
    // replacing the first.
    SetWritingNewKeys(false);
}

// ---- reading

void CGroupProfile::ReadFileLog(FileLog& file) {
    // Without an "Enabled" key the whole record stays as the caller made it.
    bool enabled = false;
    if (!GetBool("Enabled", enabled))
        return;
    file.Enabled = enabled;
    // When recording is on, a missing key leaves the default in place; when it is off, a missing
    // key means false.
    if (!GetBool("GLONASS", file.Glonass) && !enabled)
        file.Glonass = false;
    if (!enabled)
        return;
    if (int16_t minSat; GetShort("MinSat", minSat))
        file.MinSat = minSat;
    GetDouble("DataRate", file.DataRate);
    GetBool("PtOnStartup", file.PtOnStartup);
    GetLong("PtNum", file.PtNum);
    GetDouble("AntHgt", file.AntHgt);
    // Unlike the numbers above, the texts are assigned in every case: a missing key gives an empty
    // text.
    file.PtName = GetText("PtName");
    file.AntModel = GetText("AntModel");
    file.AntSN = GetText("AntSN");
}

void CGroupProfile::ReadCorrections(Corrections& port) {
    int16_t type = 0;
    // Just the low byte counts, so a stored 258 reads as type 2. A missing key gives 0, which
    // turns the port off.
    port.CorrType = GetShort("CorrType", type) ? LowByte(type) : 0;
    if (port.CorrType == 1) {
        port.RecFormat = GetText("Format");
        port.RecBaseID = GetText("RecBaseID");
    } else if (port.CorrType == 2) {
        port.TraFormat = GetText("Format");
        GetDouble("TraDataRate", port.TraDataRate);
        GetBool("TraDGPS", port.TraDGPS);
        GetBool("TraGLOCorr", port.TraGLOCorr);
    }
}

// The port's logs are not read here: ReadGroup hands them out once it knows the type of both
// records of the port.
void CGroupProfile::ReadPort(ComPortCorrections& port) {
    ReadCorrections(port);
    if (port.CorrType == 0)
        return;
    GetBool("CustomSetting", port.CustomSetting);
    if (port.CustomSetting) {
        GetLong("Speed", port.Settings.Speed);
        if (int16_t v; GetShort("SBits", v))
            port.Settings.StopBits = v;
        if (int16_t v; GetShort("DBits", v))
            port.Settings.DataBits = v;
        if (int16_t v; GetShort("Parity", v))
            port.Settings.Parity = LowByte(v);
        if (int16_t v; GetShort("Flow", v))
            port.Settings.Flow = LowByte(v);
    }
    GetBool("CustomPower", port.CustomPower);
}

void CGroupProfile::ReadRoverPort(ComPortRoverSettings& port) {
    ReadPort(port);
    if (port.CorrType == 0)
        return;
    GetLong("RoverPortUsage", port.RoverPortUsage);
    GetLong("RoverLogType", port.RoverLogType);
}

void CGroupProfile::ReadRtkBase(RTKBaseLog& base) {
    GetBool("Enabled", base.Enabled);
    if (!base.Enabled)
        return;
    GetBool("FixedPos", base.FixedPos);
    if (base.FixedPos) {
        // Each setter runs only when its key was found, so a missing coordinate keeps its default
        // and does not take the value read before it.
        double v = 0.0;
        if (GetDouble("FixedPosN", v))
            base.Position.SetLatitude(v);
        if (GetDouble("FixedPosE", v))
            base.Position.SetLongitude(v);
        if (GetDouble("FixedPosH", v))
            base.Position.SetHeight(v);
    } else {
        GetDouble("AvgMin", base.AvgMin);
    }
    GetBool("CustomID", base.CustomID);
    base.Format = GetText("Format");
    base.Id = GetText("Id");
}

bool CGroupProfile::ReadLogEntry(int32_t index, Log& log) {
    const std::string prefix = KeyPrefix;
    KeyPrefix = "Log" + std::to_string(index);
    // The port is checked at its full 16 bits before it is narrowed; cut to a byte first, 256
    // would pass as port 0.
    int16_t port = log.Port;
    if (int16_t v; GetShort("Message", v))
        log.Message = static_cast<int8_t>(LowByte(v));
    GetShort("Port", port);
    // The rate is taken over only together with a trigger. An entry without "Trigger" keeps the
    // rate that `log` came with, even if it has a "DataRate" key.
    if (int16_t trigger; GetShort("Trigger", trigger)) {
        double rate = log.DataRate;
        GetDouble("DataRate", rate);
        log.Trigger = static_cast<int8_t>(LowByte(trigger));
        log.DataRate = rate;
    }
    KeyPrefix = prefix;
    if (port < 0 || port > 5)
        return false;
    log.Port = static_cast<int8_t>(port);
    return true;
}

// The caller selects the section beforehand; its name becomes the name of the group.
void CGroupProfile::ReadGroup(ISGroup& group) {
    group.Name = CurrentSection();
    KeyPrefix.clear();
    group.Description = GetText("Desc");
    if (int16_t v; GetShort("ElevationMask", v))
        group.ElevationMask = v;
    if (int16_t v; GetShort("GroupType", v))
        group.GroupType = LowByte(v);
    KeyPrefix = "FileLog";
    ReadFileLog(group.File);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kCorrectionPortPrefixes[i];
        ReadPort(group.CorrectionPorts[i]);
    }
    KeyPrefix = "RTKLog";
    ReadRtkBase(group.RtkBase);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kRoverPortPrefixes[i];
        ReadRoverPort(group.RoverPorts[i]);
    }

    // Lists that came with the group are emptied, so that it ends up with the entries of the
    // section alone.
    group.File.Logs.clear();
    for (int i = 0; i < kPortCount; ++i) {
        group.CorrectionPorts[i].Logs.clear();
        group.RoverPorts[i].Logs.clear();
    }
    KeyPrefix.clear();
    // A missing or negative count makes the loop below run zero times.
    int16_t count = 0;
    GetShort("NumLogs", count);
    // Port codes 0 COM1, 1 COM2, 2 AUX, 4 XCOM2, 5 XCOM3 to the port records.
    constexpr int kRecordOfPort[6] = {0, 1, 2, -1, 3, 4};
    for (int32_t n = 0; n < count; ++n) {
        // Each entry on its own: a key it lacks is the default, not the
        // value of the entry before.
        Log log;
        if (!ReadLogEntry(n, log))
            continue;
        // A log of a part that is off would be read but never saved again:
        // it goes to the port's other record when that is on, else nowhere.
        if (log.Port == kLogFile) {
            if (group.File.Enabled)
                group.File.Logs.push_back(log);
            continue;
        }
        // ReadLogEntry has limited the port to 0..5, which keeps the lookup inside the table. Code
        // 4 gives record 3, for example.
        Corrections* preferred = &group.RoverPorts[kRecordOfPort[log.Port]];
        Corrections* other = &group.CorrectionPorts[kRecordOfPort[log.Port]];
        // Message 28 on COM2 goes to RoverPorts[1] if that is on, otherwise to CorrectionPorts[1];
        // message 5 tries them the other way round.
        if (!IsNmeaLog(log))
            std::swap(preferred, other);
        if (preferred->CorrType != 0)
            preferred->Logs.push_back(log);
        else if (other->CorrType != 0)
            other->Logs.push_back(log);
    }
    KeyPrefix.clear();
}

}  // namespace halvork
