#pragma once
// The vocabulary behind a log's codes: the log messages the library knows,
// trigger and port words, the corrections formats and NMEA sets that stand
// for groups of logs, and the station-id rules of an RTK base. Names from
// the configuration record are wide; words from the receiver are 8-bit.

#include <string>
#include <string_view>

#include "halvork/core/group.h"

namespace halvork {

inline constexpr int kLastLogMessage = 32;
enum LogTriggerCode : int8_t { kOnTime = 0, kOnChanged = 1, kOnNew = 2 };

// Receiver log name of the log's message ("" outside 1..32).
std::string LogMessageName(const Log& log);
// Case-insensitive; an unknown word sets message 0. Always true.
bool ParseLogMessageName(Log& log, std::string_view word);
// The description shown to the user ("" outside 1..32).
std::string LogDescription(int message);
// "ONTIME 1.0" (period with one decimal), "ONCHANGED", "ONNEW".
std::string LogTriggerText(const Log& log);
// Case-insensitive; sets trigger and period. False, changing nothing, for
// any other word.
bool ParseLogTrigger(Log& log, std::string_view word, double period);
std::string LogPortName(const Log& log);
bool ParseLogPortName(Log& log, std::string_view word);
bool IsGlonassLog(const Log& log);

// Set indexes of the formats and NMEA sets.
enum FormatSet : int {
    kSetCmr = 0,
    kSetCmrPlus = 1,
    kSetFileRecording = 2,  // chosen by the caller, never by a name
    kSetRtca = 3,
    kSetRtcm1819 = 4,
    kSetRtcm2021 = 5,
    kSetRtcmV3 = 6,
    kSetNmeaPosition = 7,
    kSetNmeaPosVel = 8,
    kSetNmeaAll = 9,
};
// Names compared without regard to case; any other name gives kSetRtcm1819.
int CorrectionFormatIndex(std::u16string_view name);
bool FormatHasDgpsOption(int set);
bool FormatHasGlonassOption(int set);
// Appends the set's logs with the given port; entries of the set that go at
// the caller's rate get `rate`. Other set indexes append nothing.
void AppendFormatLogs(LogList& logs, int set, double rate, int8_t port, bool dgps, bool glonass, bool glonassData);
// The interface-mode word of a transmitting port's format ("" when none).
std::string InterfaceModeOfFormat(const Corrections& port);

// Whether `id` is a station id the format accepts. `partial` is for an id
// still being typed: an empty id and a short RTCA id pass.
bool IsValidStationId(std::u16string_view format, std::u16string_view id, bool partial);
WideString DefaultStationId(std::u16string_view format);

// The format lists of the editor.
inline constexpr const char16_t* kTransmitFormats[] = {u"CMR", u"CMR+", u"RTCA", u"RTCM1819", u"RTCM2021", u"RTCMV3"};
inline constexpr const char16_t* kStationIdFormats[] = {u"CMR", u"CMR+", u"RTCA", u"RTCM", u"RTCMV3"};
inline constexpr const char16_t* kNmeaSets[] = {u"NMEA Position", u"NMEA Pos & Vel", u"NMEA All"};

}  // namespace halvork
