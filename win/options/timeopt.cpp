/*
 * Loads, computes and saves the time options kept in section TIME. Load turns the stored keys into
 * a VTimeOptions, falling back to default texts where a value is missing or out of range; Save
 * writes the same keys back. Both work with the caller's sorted zone list, which links a zone's
 * name to its position. The offset comes either from the user's typed hours or from the zone's
 * display name. Number parsing goes through from_chars and to_chars, so the decimal point does not
 * change with the locale.
 */
#include "win/options/timeopt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "win/options/opttexts.h"
#include "win/options/timezones.h"
#include "win/owlext/config/cfgmng.h"
#include "win/owlext/validatr/valtexts.h"

namespace {

constexpr const char* kUtcZoneName = "(GMT) Universal Time Coordinated";
constexpr double kMaxUserHours = 12.0;

// The number at the start of the text without the locale (atof's reading); 0 when none.
double LeadingNumber(const std::string& text) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here.
    // When it finds no number, value keeps its 0, and an infinity or NaN is turned into 0 as well.
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0.0;
    if (text[i] == '+')
        ++i;
    double value = 0.0;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return std::isfinite(value) ? value : 0.0;
}

// "index,offset" split at the first comma; index -1 when outside 0 to 53.
void SplitZone(const std::string& text, int& index, std::string& offset, bool& hasOffset) {
    const std::size_t comma = text.find(',');
    const std::string head = text.substr(0, comma);
    hasOffset = comma != std::string::npos;
    offset = hasOffset ? text.substr(comma + 1) : std::string();
    // from_chars leaves index alone when the text does not start with a number, so -1 has to be
    // set first. "53,-3.50" gives 53 and "-3.50"; "60,4" gives -1, though offset still receives
    // "4".
    index = -1;
    std::from_chars(head.data(), head.data() + head.size(), index);
    if (index < 0 || index > kUserZoneIndex)
        index = -1;
}

}  // namespace

const char* lpszTimeFormatKey(int format) {
    switch (format) {
    case 0: return "GPSTIME";
    case 2: return "LOCALTIME";
    default: return "UTCTIME";
    }
}

int iTimeFormatFromKey(const std::string& key) {
    if (key == "GPSTIME")
        return 0;
    if (key == "LOCALTIME")
        return 2;
    return 1;
}

bool bTimeZoneIsUser(VConfigManagerAbstract& config) {
    config.SetSection("TIME");
    char text[32];
    // ZONEKIND decides whenever it is present; the index in TIMEZONE is only consulted for
    // sections without that key.
    if (config.GetString("ZONEKIND", text, sizeof text))
        return std::strcmp(text, "USER") == 0;
    if (!config.GetString("TIMEZONE", text, sizeof text))
        return false;
    int index;
    std::string offset;
    bool hasOffset;
    SplitZone(text, index, offset, hasOffset);
    return index == kUserZoneIndex;
}

VTimeOptions VTimeOptions::Load(VConfigManagerAbstract& config, const std::vector<std::string>& zones) {
    VTimeOptions o;
    config.SetSection("TIME");
    int daylight = 0;
    config.GetInt("DAYLIGHT", &daylight, 0);
    o.daylight = daylight == 1;

    // One scratch buffer serves all the reads below, so each value must be used or copied before
    // the next GetString.
    char text[300];
    int index = -1;
    std::string offset;
    bool hasOffset = false;
    if (config.GetString("TIMEZONE", text, 20))
        SplitZone(text, index, offset, hasOffset);
    // The default text replaces index and offset together, so an offset that came with an unusable
    // index is dropped.
    if (index == -1)
        SplitZone(sOptionsText(kTextDefaultZone), index, offset, hasOffset);
    o.userOffset = hasOffset ? offset : sOptionsText(kTextDefaultOffset);

    const bool user = config.GetString("ZONEKIND", text, sizeof text) ? std::strcmp(text, "USER") == 0
                                                                        : index == kUserZoneIndex;
    o.kind = user ? VZoneKind::User : VZoneKind::Standard;
    // The name is tried before the index because positions shift when the zone list changes. A
    // name not in the list falls through to the index.
    if (config.GetString("ZONENAME", text, sizeof text) &&
        std::find(zones.begin(), zones.end(), text) != zones.end())
        o.zoneName = text;
    else if (index >= 0 && index != kUserZoneIndex && index < static_cast<int>(zones.size()))
        o.zoneName = zones[index];
    // Without a list no standard zone can be offered, so this overrides whatever ZONEKIND or the
    // index said.
    if (zones.empty())
        o.kind = VZoneKind::User;

    o.format = config.GetString("TIMEFORMAT", text, 20) ? iTimeFormatFromKey(text) : 1;
    return o;
}

int VTimeOptions::ZoneIndex(const std::vector<std::string>& zones) const {
    if (zoneName.empty())
        return -1;
    const auto at = std::find(zones.begin(), zones.end(), zoneName);
    return at == zones.end() ? -1 : static_cast<int>(at - zones.begin());
}

int32_t VTimeOptions::OffsetHundredths(bool withDaylight) const {
    if (kind == VZoneKind::User) {
        const double hours = std::clamp(LeadingNumber(userOffset), -kMaxUserHours, kMaxUserHours);
        // Adding 0.5 before floor rounds to the nearest minute for negative hours too: -3.5 gives
        // floor(-209.5) = -210 minutes, then -1260000 hundredths.
        return static_cast<int32_t>(std::floor(hours * 60 + 0.5)) * 60 * 100;
    }
    // A standard zone's offset is read from its name rather than from the stored hours, so it
    // needs no zone list.
    int32_t offset = zoneName.empty() ? 0 : ZoneNameOffset(zoneName);
    if (withDaylight && daylight)
        offset += kHundredthsPerHour;
    return offset;
}

void VTimeOptions::ChooseZoneIfNone(const std::vector<std::string>& zones) {
    // An existing choice is kept even if the list lacks it, and an empty list leaves the name
    // empty.
    if (!zoneName.empty() || zones.empty())
        return;
    zoneName = std::find(zones.begin(), zones.end(), kUtcZoneName) != zones.end() ? kUtcZoneName : zones.front();
}

bool VTimeOptions::Save(VConfigManagerAbstract& config, const std::vector<std::string>& zones) const {
    config.SetSection("TIME");
    if (!config.WriteInt("DAYLIGHT", daylight ? 1 : 0))
        return false;
    const int index = kind == VZoneKind::User ? kUserZoneIndex : ZoneIndex(zones);
    char hours[32];
    // The daylight hour is left out because it has its own key; adding it here would count it
    // twice for readers that apply DAYLIGHT. One byte is held back for the closing zero.
    const auto [end, ec] = std::to_chars(hours, hours + sizeof hours - 1,
                                         OffsetHundredths(false) / double(kHundredthsPerHour),
                                         std::chars_format::fixed, 2);
    *end = '\0';
    const std::string zone = std::to_string(index) + "," + hours;
    if (!config.WriteString("TIMEZONE", zone.c_str()))
        return false;
    if (!config.WriteString("ZONEKIND", kind == VZoneKind::User ? "USER" : "STANDARD"))
        return false;
    // With no zone chosen, ZONENAME is not written, so a stored name is not overwritten with an
    // empty one.
    if (!zoneName.empty() && !config.WriteString("ZONENAME", zoneName.c_str()))
        return false;
    return config.WriteString("TIMEFORMAT", lpszTimeFormatKey(format));
}

std::string sUserOffsetError(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    double value = 0.0;
    bool ok = false;
    if (i != std::string::npos) {
        if (text[i] == '+')
            ++i;
        const char* end = text.data() + text.size();
        auto [at, ec] = std::from_chars(text.data() + i, end, value);
        // The number must reach the end of the text, so "5h" and a trailing blank both fail. A NaN
        // fails too, since its comparison with the limit is false.
        ok = ec == std::errc() && at == end && std::fabs(value) <= kMaxUserHours;
    }
    if (ok)
        return {};
    return sFillText(sValidatorText(kTextValueBetween), {"-12.0", "12.0"});
}
