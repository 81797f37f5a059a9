#include "halvork/core/groupprofile.h"

#include <string>

namespace halvork {
namespace {

WideString Decimal(int32_t n) {
    const std::string text = std::to_string(n);
    return WideString(text.begin(), text.end());
}

uint8_t LowByte(int16_t value) { return static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF); }

bool IsNmeaLog(const Log& log) { return log.Message >= 27 && log.Message <= 31; }

}  // namespace

void CGroupProfile::SetKey(std::u16string_view word) {
    keyName_.assign(KeyPrefix).append(word);
    SetBaseFieldName(keyName_.c_str());
}

void CGroupProfile::WriteString(const WideString& text) { WriteProfileString(text); }

WideString CGroupProfile::ReadString() {
    WideString text;
    return GetProfileString(&text) == kProfileOk ? text : WideString();
}

void CGroupProfile::PutBool(std::u16string_view word, bool value) {
    SetKey(word);
    WriteProfileBool(&value);
}

void CGroupProfile::PutShort(std::u16string_view word, int32_t value) {
    SetKey(word);
    const int16_t v = static_cast<int16_t>(value);
    WriteProfileShort(&v);
}

void CGroupProfile::PutLong(std::u16string_view word, int32_t value) {
    SetKey(word);
    WriteProfileLong(&value);
}

void CGroupProfile::PutDouble(std::u16string_view word, double value) {
    SetKey(word);
    WriteProfileDouble(&value);
}

void CGroupProfile::PutText(std::u16string_view word, const WideString& value) {
    SetKey(word);
    WriteString(value);
}

bool CGroupProfile::GetBool(std::u16string_view word, bool& value) {
    SetKey(word);
    return GetProfileBool(&value) == kProfileOk;
}

bool CGroupProfile::GetShort(std::u16string_view word, int16_t& value) {
    SetKey(word);
    return GetProfileShort(&value) == kProfileOk;
}

bool CGroupProfile::GetLong(std::u16string_view word, int32_t& value) {
    SetKey(word);
    return GetProfileLong(&value) == kProfileOk;
}

bool CGroupProfile::GetDouble(std::u16string_view word, double& value) {
    SetKey(word);
    return GetProfileDouble(&value) == kProfileOk;
}

WideString CGroupProfile::GetText(std::u16string_view word) {
    SetKey(word);
    return ReadString();
}

// ---- writing

void CGroupProfile::WriteLogEntry(const Log& log) {
    const WideString prefix = KeyPrefix;
    KeyPrefix = u"Log" + Decimal(LogCount++);
    PutShort(u"Message", log.Message);
    PutShort(u"Port", log.Port);
    PutShort(u"Trigger", log.Trigger);
    PutDouble(u"DataRate", log.DataRate);
    KeyPrefix = prefix;
}

void CGroupProfile::WriteLogs(const LogList& logs) {
    for (const Log& log : logs)
        WriteLogEntry(log);
}

void CGroupProfile::WriteFileLog(const FileLog& file) {
    PutBool(u"Enabled", file.Enabled);
    if (!file.Enabled)
        return;
    PutBool(u"GLONASS", file.Glonass);
    PutShort(u"MinSat", file.MinSat);
    PutDouble(u"DataRate", file.DataRate);
    PutBool(u"PtOnStartup", file.PtOnStartup);
    PutText(u"PtName", file.PtName);
    PutLong(u"PtNum", file.PtNum);
    PutText(u"AntModel", file.AntModel);
    PutDouble(u"AntHgt", file.AntHgt);
    PutText(u"AntSN", file.AntSN);
    WriteLogs(file.Logs);
}

void CGroupProfile::WriteCorrections(const Corrections& port) {
    PutShort(u"CorrType", port.CorrType);
    if (port.CorrType == 1) {
        PutText(u"Format", port.RecFormat);
        PutText(u"RecBaseID", port.RecBaseID);
    } else if (port.CorrType == 2) {
        PutText(u"Format", port.TraFormat);
        PutDouble(u"TraDataRate", port.TraDataRate);
        PutBool(u"TraDGPS", port.TraDGPS);
        PutBool(u"TraGLOCorr", port.TraGLOCorr);
    }
}

void CGroupProfile::WritePort(const ComPortCorrections& port) {
    WriteCorrections(port);
    if (port.CorrType == 0)
        return;
    WriteLogs(port.Logs);
    PutBool(u"CustomSetting", port.CustomSetting);
    if (port.CustomSetting) {
        PutLong(u"Speed", port.Settings.Speed);
        PutShort(u"SBits", port.Settings.StopBits);
        PutShort(u"DBits", port.Settings.DataBits);
        PutShort(u"Parity", port.Settings.Parity);
        PutShort(u"Flow", port.Settings.Flow);
    }
    PutBool(u"CustomPower", port.CustomPower);
}

void CGroupProfile::WriteRoverPort(const ComPortRoverSettings& port) {
    WritePort(port);
    if (port.CorrType == 0)
        return;
    PutLong(u"RoverPortUsage", port.RoverPortUsage);
    PutLong(u"RoverLogType", port.RoverLogType);
}

void CGroupProfile::WriteRtkBase(const RTKBaseLog& base) {
    PutBool(u"Enabled", base.Enabled);
    if (!base.Enabled)
        return;
    PutBool(u"FixedPos", base.FixedPos);
    if (base.FixedPos) {
        PutDouble(u"FixedPosN", base.Position.Latitude());
        PutDouble(u"FixedPosE", base.Position.Longitude());
        PutDouble(u"FixedPosH", base.Position.Height());
    } else {
        PutDouble(u"AvgMin", base.AvgMin);
    }
    PutBool(u"CustomID", base.CustomID);
    PutText(u"Format", base.Format);
    PutText(u"Id", base.Id);
}

void CGroupProfile::WriteGroup(const ISGroup& group) {
    SetBaseSectionName(group.Name.c_str());
    LogCount = 0;
    KeyPrefix.clear();
    PutText(u"Desc", u"\"" + group.Description + u"\"");
    PutShort(u"ElevationMask", group.ElevationMask);
    PutShort(u"GroupType", group.GroupType);
    KeyPrefix = u"FileLog";
    WriteFileLog(group.File);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kCorrectionPortPrefixes[i];
        WritePort(group.CorrectionPorts[i]);
    }
    KeyPrefix = u"RTKLog";
    WriteRtkBase(group.RtkBase);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kRoverPortPrefixes[i];
        WriteRoverPort(group.RoverPorts[i]);
    }
    KeyPrefix.clear();
    PutShort(u"NumLogs", LogCount);
}

// ---- reading

void CGroupProfile::ReadFileLog(FileLog& file) {
    bool enabled = false;
    if (!GetBool(u"Enabled", enabled))
        return;
    file.Enabled = enabled;
    if (!enabled) {
        file.Glonass = false;
        return;
    }
    GetBool(u"GLONASS", file.Glonass);
    if (int16_t minSat; GetShort(u"MinSat", minSat))
        file.MinSat = minSat;
    GetDouble(u"DataRate", file.DataRate);
    GetBool(u"PtOnStartup", file.PtOnStartup);
    GetLong(u"PtNum", file.PtNum);
    GetDouble(u"AntHgt", file.AntHgt);
    file.PtName = GetText(u"PtName");
    file.AntModel = GetText(u"AntModel");
    file.AntSN = GetText(u"AntSN");
}

void CGroupProfile::ReadCorrections(Corrections& port) {
    int16_t type = 0;
    port.CorrType = GetShort(u"CorrType", type) ? LowByte(type) : 0;
    if (port.CorrType == 1) {
        port.RecFormat = GetText(u"Format");
        port.RecBaseID = GetText(u"RecBaseID");
    } else if (port.CorrType == 2) {
        port.TraFormat = GetText(u"Format");
        GetDouble(u"TraDataRate", port.TraDataRate);
        GetBool(u"TraDGPS", port.TraDGPS);
        GetBool(u"TraGLOCorr", port.TraGLOCorr);
    }
}

void CGroupProfile::ReadPort(ComPortCorrections& port) {
    ReadCorrections(port);
    if (port.CorrType == 0)
        return;
    GetBool(u"CustomSetting", port.CustomSetting);
    if (port.CustomSetting) {
        GetLong(u"Speed", port.Settings.Speed);
        if (int16_t v; GetShort(u"SBits", v))
            port.Settings.StopBits = v;
        if (int16_t v; GetShort(u"DBits", v))
            port.Settings.DataBits = v;
        if (int16_t v; GetShort(u"Parity", v))
            port.Settings.Parity = LowByte(v);
        if (int16_t v; GetShort(u"Flow", v))
            port.Settings.Flow = LowByte(v);
    }
    GetBool(u"CustomPower", port.CustomPower);
}

void CGroupProfile::ReadRoverPort(ComPortRoverSettings& port) {
    ReadPort(port);
    if (port.CorrType == 0)
        return;
    GetLong(u"RoverPortUsage", port.RoverPortUsage);
    GetLong(u"RoverLogType", port.RoverLogType);
}

void CGroupProfile::ReadRtkBase(RTKBaseLog& base) {
    GetBool(u"Enabled", base.Enabled);
    if (!base.Enabled)
        return;
    GetBool(u"FixedPos", base.FixedPos);
    if (base.FixedPos) {
        double v = 0.0;
        if (GetDouble(u"FixedPosN", v))
            base.Position.SetLatitude(v);
        if (GetDouble(u"FixedPosE", v))
            base.Position.SetLongitude(v);
        if (GetDouble(u"FixedPosH", v))
            base.Position.SetHeight(v);
    } else {
        GetDouble(u"AvgMin", base.AvgMin);
    }
    GetBool(u"CustomID", base.CustomID);
    base.Format = GetText(u"Format");
    base.Id = GetText(u"Id");
}

bool CGroupProfile::ReadLogEntry(int32_t index, Log& log) {
    const WideString prefix = KeyPrefix;
    KeyPrefix = u"Log" + Decimal(index);
    int16_t port = log.Port;
    if (int16_t v; GetShort(u"Message", v))
        log.Message = static_cast<int8_t>(LowByte(v));
    GetShort(u"Port", port);
    if (int16_t trigger; GetShort(u"Trigger", trigger)) {
        double rate = log.DataRate;
        GetDouble(u"DataRate", rate);
        log.Trigger = static_cast<int8_t>(LowByte(trigger));
        log.DataRate = rate;
    }
    KeyPrefix = prefix;
    if (port < 0 || port > 5)
        return false;
    log.Port = static_cast<int8_t>(port);
    return true;
}

void CGroupProfile::ReadGroup(ISGroup& group) {
    group.Name = CurrentSection();
    KeyPrefix.clear();
    group.Description = GetText(u"Desc");
    if (int16_t v; GetShort(u"ElevationMask", v))
        group.ElevationMask = v;
    if (int16_t v; GetShort(u"GroupType", v))
        group.GroupType = LowByte(v);
    KeyPrefix = u"FileLog";
    ReadFileLog(group.File);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kCorrectionPortPrefixes[i];
        ReadPort(group.CorrectionPorts[i]);
    }
    KeyPrefix = u"RTKLog";
    ReadRtkBase(group.RtkBase);
    for (int i = 0; i < kPortCount; ++i) {
        KeyPrefix = kRoverPortPrefixes[i];
        ReadRoverPort(group.RoverPorts[i]);
    }

    group.File.Logs.clear();
    for (int i = 0; i < kPortCount; ++i) {
        group.CorrectionPorts[i].Logs.clear();
        group.RoverPorts[i].Logs.clear();
    }
    KeyPrefix.clear();
    int16_t count = 0;
    GetShort(u"NumLogs", count);
    Log log;
    // Port codes 0 COM1, 1 COM2, 2 AUX, 4 XCOM2, 5 XCOM3 to the port records.
    constexpr int kRecordOfPort[6] = {0, 1, 2, -1, 3, 4};
    for (int32_t n = 0; n < count; ++n) {
        if (!ReadLogEntry(n, log))
            continue;
        if (log.Port == kLogFile)
            group.File.Logs.push_back(log);
        else if (IsNmeaLog(log))
            group.RoverPorts[kRecordOfPort[log.Port]].Logs.push_back(log);
        else
            group.CorrectionPorts[kRecordOfPort[log.Port]].Logs.push_back(log);
    }
    KeyPrefix.clear();
}

}  // namespace halvork
