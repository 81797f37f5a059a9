/*
 * Reads and writes single values of the settings file as text and turns them into numbers, flags
 * and folders. Each getter goes through Read, which opens the section anew, and then applies its
 * own rule for a missing or unusable value. Defaults are returned to the caller and not written
 * back, so the file keeps what it held.
 */
#include "win/apps/trelvun/project/settings.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "indep/except/pointer.h"
#include "indep/orlatec/apphlpa.h"
#include "platform/os/paths.h"
#include "platform/os/textcase.h"
#include "win/owlext/config/cfgmng.h"

namespace {
constexpr const char* kGeneral = "GENERAL";
constexpr const char* kTime = "TIME";
}  // namespace

// The buffer starts zeroed and has one byte more than size, which leaves room for the terminator
// of a value of full length.
std::string VSkyvaneSettings::Read(const char* section, const char* key, unsigned size) {
    std::string ini;
    VXPointer<VConfigManagerAbstract> cfg(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, section, helper_.GetIniFileName(ini).c_str()));
    std::vector<char> buffer(size + 1);
    cfg->GetString(key, buffer.data(), size + 1);
    return buffer.data();
}

bool VSkyvaneSettings::Write(const char* section, const char* key, const std::string& value) {
    std::string ini;
    VXPointer<VConfigManagerAbstract> cfg(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, section, helper_.GetIniFileName(ini).c_str()));
    return cfg->WriteString(key, value.c_str());
}

// A stored folder that can't be listed now, such as one on an unmounted drive, gives the fallback
// for this call; it is used again once it can be listed.
std::string VSkyvaneSettings::ReadFolder(const char* key, const char* fallback) {
    std::string folder = Read(kGeneral, key, 260);
    return !folder.empty() && os::IsListableFolder(folder) ? folder : fallback;
}

std::string VSkyvaneSettings::GetDefaultDir() {
    return ReadFolder("DEFAULTDIR", helper_.GetDirectoryServer()->GetDataDirectory());
}
bool VSkyvaneSettings::SetDefaultDir(const std::string& folder) { return Write(kGeneral, "DEFAULTDIR", folder); }
std::string VSkyvaneSettings::GetProjectDir() {
    return ReadFolder("PROJECTDIR", helper_.GetDirectoryServer()->GetProjectsDirectory());
}
bool VSkyvaneSettings::SetProjectDir(const std::string& folder) { return Write(kGeneral, "PROJECTDIR", folder); }

// The parse result is not checked because value stays 0 on failure: "1" and "-1" give true, "0",
// "yes" and an empty text give false.
bool VSkyvaneSettings::GetDaylight() {
    std::string text = Read(kTime, "DAYLIGHT", 32);
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value != 0;
}

// For "4, +5.5" the parse starts after the comma, passes the blank and the plus sign and returns
// 5.5; "4,-6" returns -6.
float VSkyvaneSettings::GetTimeZone() {
    std::string text = Read(kTime, "TIMEZONE", 32);
    size_t comma = text.find(',');
    if (comma == std::string::npos) return 0;
    const char* p = text.data() + comma + 1;
    const char* end = text.data() + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // std::from_chars takes a minus sign but refuses a plus sign, so without this step "+5.5"
    // would read as 0.
    if (p < end && *p == '+') ++p;
    float hours = 0;
    auto r = std::from_chars(p, end, hours);
    return r.ec == std::errc() ? hours : 0;
}

int VSkyvaneSettings::GetTimeFormat() {
    std::string text = Read(kTime, "TIMEFORMAT", 32);
    if (os::EqualsNoCase(text, "GPSTIME")) return 0;
    if (os::EqualsNoCase(text, "LOCALTIME")) return 2;
    return 1;
}

int VSkyvaneSettings::GetDopAxis() {
    std::string text = Read(kGeneral, "DOPYAXIS", 32);
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && value > 0 ? value : 100;
}

// Differs from GetDopAxis on the same key: "0" gives 1 here but 100 there, and a missing value
// gives 20 here but 100 there.
int VSkyvaneSettings::GetDopPlotTop() {
    std::string text = Read(kGeneral, "DOPYAXIS", 32);
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() ? std::max(value, 1) : 20;
}

int VSkyvaneSettings::GetColorCount() {
    std::string text = Read(kGeneral, "NBCOLOR", 32);
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc()) return 256;
    return std::max(value, 2);
}
