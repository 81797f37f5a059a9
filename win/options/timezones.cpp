/*
 * Reads and writes the time-zone file and converts between zone offsets and display names. The
 * names carry the offsets: ZoneDisplayName puts the offset in a bracketed prefix and
 * ZoneNameOffset reads it back from there. Loading sorts the names, so their order in the file
 * does not matter to callers.
 */
#include "win/options/timezones.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "indep/header/header.h"
#include "platform/os/atomicfile.h"

namespace {

constexpr int32_t kHundredthsPerMinute = 60 * 100;

// The number at the start of the text, 0 when there is none.
int LeadingInt(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

VTimeZoneList LoadTimeZoneFile(const std::string& path) {
    VTimeZoneList list;
    std::ifstream in(path, std::ios::binary);
    // The status is still Missing here, its initial value, which tells an unopened file from one
    // with a bad header.
    if (!in)
        return list;
    VFileHeader header;
    in >> header;
    if (!header.IsStreamGood() || !header.IsValid(kTimeZoneFileType)) {
        list.status = VTimeZoneList::Status::Invalid;
        return list;
    }
    list.status = VTimeZoneList::Status::Ok;
    char record[kTimeZoneRecordSize];
    // A read that gets fewer than 180 bytes fails, so a cut-off last record is dropped.
    while (in.read(record, sizeof record)) {
        // Bounded to the record: a name without its zero byte ends with the record.
        const char* name = record + kTimeZoneNameOffset;
        const std::size_t room = kTimeZoneRecordSize - kTimeZoneNameOffset;
        list.names.emplace_back(name, std::find(name, name + room, '\0'));
    }
    std::sort(list.names.begin(), list.names.end());
    return list;
}

int32_t ZoneNameOffset(std::string_view name) {
    const std::size_t close = name.find(')');
    // Cutting at the bracket keeps signs in the description from being taken for the offset's.
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    const std::size_t sign = name.find_first_of("+-");
    if (sign == std::string_view::npos || sign + 1 >= name.size() ||
        !std::isdigit(static_cast<unsigned char>(name[sign + 1])))
        return 0;
    const std::string_view rest = name.substr(sign + 1);
    // For "05:30" the digits stop at the colon, giving 5 hours and then 30 minutes: 330 * 6000 =
    // 1980000.
    const int hours = LeadingInt(rest);
    const std::size_t colon = rest.find(':');
    const int minutes = colon == std::string_view::npos ? 0 : LeadingInt(rest.substr(colon + 1));
    const int32_t offset = (hours * 60 + minutes) * kHundredthsPerMinute;
    return name[sign] == '-' ? -offset : offset;
}

std::string ZoneDisplayName(int seconds, const std::string& description) {
    if (seconds == 0)
        return "(GMT) " + description;
    // The sign is printed separately, so the division works on the absolute value: -9000 gives 150
    // minutes and "(GMT-02:30) ".
    const int minutes = std::abs(seconds) / 60;
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "(GMT%c%02d:%02d) ", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return prefix + description;
}

bool WriteTimeZoneFile(const std::string& path, const std::vector<std::string>& names) {
    // The whole file is built in memory first, so SaveFileAtomically gets it in a single call.
    std::ostringstream out(std::ios::binary);
    VFileHeader header(kTimeZoneFileType, "Time Zones");
    out << header;
    for (const std::string& name : names) {
        // Zero-filled, so a short name is ended by the bytes after it and the first 82 bytes are
        // written as zeros.
        char record[kTimeZoneRecordSize] = {};
        // The last byte of the record stays the name's ending zero.
        const std::size_t room = kTimeZoneRecordSize - kTimeZoneNameOffset - 1;
        name.copy(record + kTimeZoneNameOffset, std::min(room, name.size()));
        out.write(record, sizeof record);
    }
    return os::SaveFileAtomically(path, out.str());
}
