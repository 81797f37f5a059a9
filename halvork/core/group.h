#pragma once
// One named power-up configuration of a receiver, a plain value record
// (copying copies everything), and the helpers for its serial settings and
// base position texts.

#include <array>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "halvork/core/ansi.h"

namespace halvork {

// One log the receiver is told to output.
struct Log {
    int8_t Message = 0;   // catalogue code 0..32, 0: no log
    int8_t Trigger = 0;   // 0 ONTIME, 1 ONCHANGED, 2 ONNEW
    int8_t Port = 3;      // 0 COM1, 1 COM2, 2 AUX, 3 FILE, 4 XCOM2, 5 XCOM3
    double DataRate = 0.0;  // seconds, period of an ONTIME log
    bool operator==(const Log&) const = default;
};
using LogList = std::vector<Log>;

enum LogPortCode : int8_t { kLogCom1 = 0, kLogCom2 = 1, kLogAux = 2, kLogFile = 3, kLogXCom2 = 4, kLogXCom3 = 5 };

// Interface mode codes of a serial port; their receiver words are
// InterfaceModeText's.
enum InterfaceMode : uint8_t { kModeCmr = 0, kModeCmrPlus, kModeRtca, kModeRtcm, kModeRtcmV3, kModeVavuzod, kModeNone };

struct ComPortSettings {
    ComPortSettings() { Reset(); }
    void Reset();
    int32_t Speed;
    int32_t StopBits;
    int32_t DataBits;
    uint8_t Parity;  // 0 none, 1 even, 2 odd
    uint8_t Flow;    // 0 none, 1 XON/XOFF, 2 hardware (CTS)
    uint8_t RxInterfaceMode;
    uint8_t TxInterfaceMode;
    bool operator==(const ComPortSettings&) const = default;
};

struct FileLog {
    FileLog() { Reset(); }
    // The defaults; the antenna model follows the configuration model.
    void Reset();
    bool Enabled;
    bool Glonass;
    int32_t MinSat;
    double DataRate;  // seconds
    LogList Logs;
    bool PtOnStartup;
    WideString PtName;
    int32_t PtNum;
    WideString AntModel;
    double AntHgt;  // metres
    WideString AntSN;
    bool operator==(const FileLog&) const = default;
};

struct Corrections {
    Corrections() { Reset(); }
    void Reset();  // leaves the log list alone
    uint8_t CorrType;  // 0 unused, 1 receives, 2 transmits
    LogList Logs;
    WideString RecFormat;
    WideString RecBaseID;
    WideString TraFormat;
    double TraDataRate;  // seconds
    bool TraDGPS;
    bool TraGLOCorr;
    bool operator==(const Corrections&) const = default;
};

struct ComPortCorrections : Corrections {
    bool CustomSetting = false;
    ComPortSettings Settings;
    bool CustomPower = false;
    bool operator==(const ComPortCorrections&) const = default;
};

enum RoverPortUsageCode : int32_t { kRoverInbound = 0, kRoverLogOutput = 1, kRoverNotUsed = 2 };

struct ComPortRoverSettings : ComPortCorrections {
    int32_t RoverPortUsage = kRoverNotUsed;
    int32_t RoverLogType = 0;  // index in the port's format list of the editor
    bool operator==(const ComPortRoverSettings&) const = default;
};

class BasePosition {
public:
    // False, keeping the old value, outside -90..90.
    bool SetLatitude(double degrees);
    // False, keeping the old value, outside -360..360.
    bool SetLongitude(double degrees);
    // Rounded to the millimetre.
    void SetHeight(double metres);
    double Latitude() const { return Latitude_; }
    double Longitude() const { return Longitude_; }
    double Height() const { return Height_; }
    // Of the magnitude; null outputs are skipped.
    void GetLatitudeDms(int32_t* degrees, int32_t* minutes, double* seconds) const;
    void GetLongitudeDms(int32_t* degrees, int32_t* minutes, double* seconds) const;
    // No range check; negated when north (east) is false.
    void SetLatitudeDms(bool north, int32_t degrees, int32_t minutes, double seconds);
    void SetLongitudeDms(bool east, int32_t degrees, int32_t minutes, double seconds);
    bool operator==(const BasePosition&) const = default;

private:
    double Latitude_ = 0.0;
    double Longitude_ = 0.0;
    double Height_ = 0.0;
};

struct RTKBaseLog {
    RTKBaseLog() { Reset(); }
    void Reset();  // leaves the position alone
    bool Enabled;
    bool FixedPos;  // true: Position; false: averaged for AvgMin
    BasePosition Position;
    double AvgMin;  // minutes
    bool CustomID;
    WideString Format;
    WideString Id;
    bool operator==(const RTKBaseLog&) const = default;
};

enum GroupTypeCode : uint8_t { kGroupFileOnly = 0, kGroupRtkBase = 1, kGroupRtkRover = 2 };

// Port records in order COM1, COM2, AUX (internal radio), XCOM2, XCOM3.
inline constexpr int kPortCount = 5;
// Logs a configuration may hold (checked by the editor and the sender).
inline constexpr int kMaxLogs = 20;

class ISGroup {
public:
    ISGroup() = default;
    void SetName(const char16_t* name) { Name = WideOrEmpty(name); }
    void SetDescription(const char16_t* text) { Description = WideOrEmpty(text); }
    bool HasName() const { return !Name.empty(); }
    bool operator==(const ISGroup&) const = default;

    WideString Name;
    WideString Description;
    int32_t ElevationMask = 0;
    FileLog File;
    std::array<ComPortCorrections, kPortCount> CorrectionPorts;
    RTKBaseLog RtkBase;
    uint8_t GroupType = kGroupFileOnly;
    std::array<ComPortRoverSettings, kPortCount> RoverPorts;
};

struct Dms {
    int32_t Degrees;
    int32_t Minutes;
    double Seconds;
};
// Of the magnitude; degrees and minutes truncated, seconds rounded to
// 0.00001 s. Seconds that round up to 60 carry into the minutes (and those
// into the degrees), so no angle shows 60 seconds.
Dms DegreesToDms(double degrees);
double DmsToDegrees(int32_t degrees, int32_t minutes, double seconds);

// "9600 8 N 1 NONE"
std::string ComPortSettingsText(const ComPortSettings& settings);
std::string FlowText(uint8_t flow);         // empty for hardware with model 1
std::string FlowCommandText(uint8_t flow);  // the receiver's word
std::string ParityText(uint8_t parity);
std::string InterfaceModeText(uint8_t mode);
// Case-insensitive; unknown words leave the field unchanged.
void ParseFlowText(ComPortSettings& settings, std::string_view word);
void ParseParityText(ComPortSettings& settings, std::string_view word);
// Case-insensitive; unknown words give 5 (VAVUZOD).
void ParseRxInterfaceMode(ComPortSettings& settings, std::string_view word);
void ParseTxInterfaceMode(ComPortSettings& settings, std::string_view word);

}  // namespace halvork
