#pragma once
// The time-zone file: the suite's 128-byte header of type 16, then records
// of 180 bytes whose bytes 82 to 179 hold a zone's display name, ended by a
// zero byte ("(GMT+05:30) Chennai, Kolkata").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTimeZoneList {
    enum class Status { Ok, Missing, Invalid };
    Status status = Status::Missing;
    std::vector<std::string> names;  // sorted, as the page lists them
};

inline constexpr int kTimeZoneFileType = 16;
inline constexpr int kTimeZoneRecordSize = 180;
inline constexpr int kTimeZoneNameOffset = 82;

VTimeZoneList LoadTimeZoneFile(const std::string& path);

// A display name's offset from UTC in hundredths of a second: "(GMT)" 0,
// "(GMT+05:30)" 5 h 30 min, "(GMT-03:30)" minus 3 h 30 min.
int32_t ZoneNameOffset(std::string_view name);

// The display name of a zone `seconds` east of UTC: "(GMT+05:30) description",
// "(GMT) description" at UTC.
std::string ZoneDisplayName(int seconds, const std::string& description);

// Writes the time-zone file of the given display names (each cut to the
// room of its record); false when the file cannot be written.
bool WriteTimeZoneFile(const std::string& path, const std::vector<std::string>& names);
