/*
 * Reads and writes the settings of the utility programs in a profile file chosen by the program's
 * own name. Each read and each write opens its own config manager for one section, held in a
 * VXPointer for the length of that call, so no setting is cached between calls. Numbers pass from
 * the file through ReadInt to InRange or OneOf, which replace a value outside the accepted set.
 * Folders, the speed and the time zone are read as text and checked after that. ApplyTimeSettings
 * hands the checked time values on to a date and time server.
 */
#include "win/apps/dunmoth/params/apputsh.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "indep/except/pointer.h"
#include "platform/os/paths.h"
#include "platform/os/textcase.h"
#include "win/owlext/config/cfgmng.h"

namespace {

constexpr const char* kDirectories = "DIRECTORIES";
constexpr const char* kCommunication = "COMMUNICATION";
constexpr const char* kTime = "TIME";

// Reads a number as "%lf" would, whatever the locale: blanks, an optional
// sign, then the longest number there.
bool ScanDouble(std::string_view text, double* out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // from_chars takes a minus sign but no plus, so a leading plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Text after the number is ignored, and a failed scan leaves *out as it was: "19200.0" gives
    // 19200, "fast" gives false.
    auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
    return r.ec == std::errc();
}

// "%d,%lf": the hours after the comma; nullopt when the text does not scan.
bool ScanTimeZone(std::string_view text, double* hours) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Steps over a sign so that the digit test below sees only digits; "3,-5.5" leaves i at 0 and
    // digits at 1.
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    size_t digits = i;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // At least one digit must stand directly before the comma. "x,2" fails here, and the index
    // itself is checked but not passed on.
    if (digits == i || digits >= text.size() || text[digits] != ',') return false;
    return ScanDouble(text.substr(digits + 1), hours);
}

int OneOf(int value, std::initializer_list<int> allowed, int fallback) {
    for (int a : allowed)
        if (value == a) return value;
    return fallback;
}

// The fallback is 0 and not low, which suits the callers because their ranges all start at 0: a
// PcPort of 12 becomes 0.
int InRange(int value, int low, int high) { return (value >= low && value <= high) ? value : 0; }

}  // namespace

std::string& VUtilityApplicationHelper::GetIniFileName(std::string& path) {
    std::string_view name = GetDirectoryServer()->GetProgramFileName();
    // Only the first six letters count, in either case: "DrAvEl2" selects DRAVEL.INI, while the
    // five letters of "drave" select DUNMOTH.INI.
    bool dravel = name.size() >= 6 && os::EqualsNoCase(name.substr(0, 6), "dravel");
    return GetDirectoryServer()->MakeProgramFilePath(dravel ? "DRAVEL.INI" : "DUNMOTH.INI", path);
}

VConfigManagerAbstract* VUtilityApplicationHelper::Open(const char* section) {
    std::string ini;
    return VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, section, GetIniFileName(ini).c_str());
}

std::string VUtilityApplicationHelper::ReadFolder(const char* key) {
    VXPointer<VConfigManagerAbstract> cfg(Open(kDirectories));
    char buffer[261];
    // The order matters: the folder test may look at buffer only after GetString has reported
    // success. A missing key and a folder that cannot be listed both end in the data directory.
    if (cfg->GetString(key, buffer, sizeof buffer) && os::IsListableFolder(buffer)) return buffer;
    return GetDirectoryServer()->GetDataDirectory();
}

bool VUtilityApplicationHelper::WriteText(const char* section, const char* key, const std::string& value) {
    VXPointer<VConfigManagerAbstract> cfg(Open(section));
    return cfg->WriteString(key, value.c_str());
}

int VUtilityApplicationHelper::ReadInt(const char* key, int defaultValue) {
    VXPointer<VConfigManagerAbstract> cfg(Open(kCommunication));
    // Starts at the default, so the result is defined even if GetInt were to leave it alone.
    int value = defaultValue;
    cfg->GetInt(key, &value, defaultValue);
    return value;
}

bool VUtilityApplicationHelper::WriteInt(const char* key, int value) {
    VXPointer<VConfigManagerAbstract> cfg(Open(kCommunication));
    return cfg->WriteInt(key, value);
}

std::string VUtilityApplicationHelper::GetAlmanacPath() { return ReadFolder("AlmanacPath"); }
// The folder is not tested here. A path that does not exist is stored, and the next read then
// answers with the data directory.
bool VUtilityApplicationHelper::WriteAlmanacPath(const std::string& path) {
    return WriteText(kDirectories, "AlmanacPath", path);
}
std::string VUtilityApplicationHelper::GetFileLocation() { return ReadFolder("FileLocation"); }
bool VUtilityApplicationHelper::WriteFileLocation(const std::string& path) {
    return WriteText(kDirectories, "FileLocation", path);
}

int VUtilityApplicationHelper::GetPcPort() { return InRange(ReadInt("PcPort", 0), 0, 9); }
int VUtilityApplicationHelper::GetExternalPort() { return InRange(ReadInt("ExternalPort", 0), 0, 1); }
int VUtilityApplicationHelper::GetParity() { return InRange(ReadInt("Parity", 0), 0, 2); }
int VUtilityApplicationHelper::GetFlowControl() { return InRange(ReadInt("FlowControl", 0), 0, 2); }
int VUtilityApplicationHelper::GetStopBits() { return OneOf(ReadInt("StopBits", 1), {1, 2}, 1); }
int VUtilityApplicationHelper::GetDataBits() { return OneOf(ReadInt("DataBits", 8), {7, 8}, 8); }

int VUtilityApplicationHelper::GetSpeed() {
    VXPointer<VConfigManagerAbstract> cfg(Open(kCommunication));
    char text[26];
    double speed = 0;
    // The speed is read as text and scanned as a double, so "19200.0" is accepted where an integer
    // would be expected.
    if (!cfg->GetString("Speed", text, sizeof text) || !ScanDouble(text, &speed)) return 38400;
    // A stored fraction is cut off: "19200.5" still means 19200.
    if (!(speed >= 9600 && speed <= 115200)) return 38400;
    // The cast comes after the range test because converting a double such as 1e300 to int is
    // undefined; NaN fails that test as well. 57600 passes the range but is not in the list, so it
    // becomes 38400.
    return OneOf(static_cast<int>(speed), {9600, 19200, 38400}, 38400);
}

bool VUtilityApplicationHelper::WritePcPort(int value) { return WriteInt("PcPort", value); }
bool VUtilityApplicationHelper::WriteSpeed(int value) { return WriteInt("Speed", value); }
bool VUtilityApplicationHelper::WriteExternalPort(int value) { return WriteInt("ExternalPort", value); }
bool VUtilityApplicationHelper::WriteParity(int value) { return WriteInt("Parity", value); }
bool VUtilityApplicationHelper::WriteFlowControl(int value) { return WriteInt("FlowControl", value); }
bool VUtilityApplicationHelper::WriteStopBits(int value) { return WriteInt("StopBits", value); }
bool VUtilityApplicationHelper::WriteDataBits(int value) { return WriteInt("DataBits", value); }

VTimeSettings VUtilityApplicationHelper::ReadTimeSettings() {
    VXPointer<VConfigManagerAbstract> cfg(Open(kTime));
    VTimeSettings t;
    char format[33];
    // Without TIMEFORMAT the zone and daylight keys are not even read, and the result is GPS with
    // offset 0.
    if (!cfg->GetString("TIMEFORMAT", format, sizeof format)) return t;
    double hours = 0;
    char zone[64];
    // A bad zone counts as 0 hours, but daylight is still added: "x,2" with DAYLIGHT=1 gives an
    // offset of 360000.
    if (!cfg->GetString("TIMEZONE", zone, sizeof zone) || !ScanTimeZone(zone, &hours)) hours = 0;
    bool daylight = false;
    cfg->GetBool("DAYLIGHT", &daylight, false);
    std::string_view f = format;
    // The comparison is exact, so "utctime" in small letters means GPS, though the zone still sets
    // the offset.
    t.format = f == "UTCTIME"     ? VDateTimeServer::kFormatUTC
               : f == "LOCALTIME" ? VDateTimeServer::kFormatLocal
                                  : VDateTimeServer::kFormatGPS;
    // One hour is 360000 hundredths of a second. "3,-5.5" with daylight gives (-5.5 + 1) * 360000
    // = -1620000.
    double offset = (daylight ? hours + 1 : hours) * 360000;
    // A zone too far out for the offset to hold is no zone.
    t.offset = (offset > -2e9 && offset < 2e9) ? static_cast<int32_t>(offset) : 0;
    return t;
}

int VUtilityApplicationHelper::ApplyTimeSettings(VDateTimeServer* server, bool forceUtc) {
    if (!server) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    VTimeSettings t = ReadTimeSettings();
    server->SetTimeFormatAndOffset(t.format, t.offset);
    // This must come second: the server keeps the offset but ends in UTC, whatever format was
    // stored.
    if (forceUtc) server->SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, t.offset);
    return t.offset;
}
