#pragma once
// The rules of the Time options: how times are shown (GPS, UTC or local
// time) and, for local time, the zone: a standard zone of the time-zone file,
// kept by its name, with an optional daylight-saving hour, or an offset the
// user types. The zone kind is kept apart from the time format, so choosing
// GPS or UTC time loses neither the user's offset nor the zone.
//
// Section TIME: TIMEFORMAT ("GPSTIME", "UTCTIME", "LOCALTIME"), TIMEZONE
// ("index,hours": the zone's position in the sorted list or 53 for a user
// offset, and its hours without daylight saving; other readers take the
// hours), DAYLIGHT (1 or 0), ZONENAME (the standard zone's display name) and
// ZONEKIND ("STANDARD" or "USER"). The daylight hour never applies to a user
// offset.

#include <cstdint>
#include <string>
#include <vector>

class VConfigManagerAbstract;

enum class VZoneKind { Standard, User };

inline constexpr int kUserZoneIndex = 53;
inline constexpr int32_t kHundredthsPerHour = 360000;

struct VTimeOptions {
    int format = 1;  // 0 GPS, 1 UTC, 2 local (the date/time server's codes)
    VZoneKind kind = VZoneKind::Standard;
    std::string zoneName;             // the standard zone chosen; empty for none
    std::string userOffset = "+0.0";  // the offset edit's text, in hours
    bool daylight = false;

    // zones: the sorted display names of the time-zone file (may be empty).
    static VTimeOptions Load(VConfigManagerAbstract& config, const std::vector<std::string>& zones);
    // Stops at the first failing write and returns false.
    bool Save(VConfigManagerAbstract& config, const std::vector<std::string>& zones) const;

    // The chosen zone's position in zones; -1 when none is chosen or it is not there.
    int ZoneIndex(const std::vector<std::string>& zones) const;
    // The offset from UTC in hundredths of a second: the user's, rounded to
    // whole minutes, or the standard zone's plus the daylight hour when asked
    // for and set.
    int32_t OffsetHundredths(bool withDaylight) const;
    // Makes sure a standard zone is chosen: "(GMT) Universal Time
    // Coordinated" when the list has it, else the first.
    void ChooseZoneIfNone(const std::vector<std::string>& zones);
};

// The format's key text and back (anything else reads as UTC).
const char* lpszTimeFormatKey(int format);
int iTimeFormatFromKey(const std::string& key);

// An empty text when the user offset is a number from -12 to 12, else the
// message that says so.
std::string sUserOffsetError(const std::string& text);

// Whether section TIME names a user offset (ZONEKIND, else index 53 in TIMEZONE).
bool bTimeZoneIsUser(VConfigManagerAbstract& config);
