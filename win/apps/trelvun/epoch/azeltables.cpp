/*
 * Writes the rise/set table and the azimuth/elevation table as lines of fixed-width characters.
 * The cell functions turn times and durations into 8 characters, and the two table classes string
 * such cells together behind 12 characters of label, one column per seen satellite in slot order.
 * The tables hold references to the manager and the date/time server, which must outlive them. The
 * rise/set table is drawn from the manager alone, while the azimuth/elevation table walks the
 * epochs again and takes only its columns and the mask from the manager.
 */
#include "win/apps/trelvun/epoch/azeltables.h"

#include <cstdio>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/wingraph/ruler.h"

namespace {

constexpr size_t kLabelWidth = 12;
const std::string kBlankCell(8, ' ');
// With its 11 spaces the bar falls at index 11, in line with the '|' and '+' that BuildLines sets
// there.
const std::string kBlankLabelLine = std::string(11, ' ') + "|";

bool isGps(const VDateTimeServer& server) { return server.GetTimeFormat() == VDateTimeServer::kFormatGPS; }

// Holds 63 characters at most and cuts the rest, so it suits single cells and short prefixes but
// not whole lines.
template <class... Args>
std::string formatted(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string shortTime(const VDateTimeServer& server, const GPSTEMPS& time) {
    char buffer[32];
    server.FormatTime(time, VDateTimeServer::kShortTime, buffer, sizeof buffer, nullptr);
    return buffer;
}

// Centres a text of 5 characters or more in the 8-character cell as the
// time cells place "hh:mm".
std::string timeCell(const std::string& text) {
    // "10:30" gets two spaces before it and one after, 8 characters in all; a text of 7 gets only
    // the space after it.
    if (text.size() >= 7) return text + " ";
    return std::string(7 - text.size(), ' ') + text + " ";
}

}  // namespace

std::string sAzElTimeCell(const VDateTimeServer& server, const GPSTEMPS& time) {
    // A GPS week has 604800 seconds, so the time of week fits 6 digits and the cell is 1 + 6 + 1
    // characters wide.
    if (isGps(server)) return " " + formatted("%6ld", static_cast<long>(time.GetTimeOfWeek() / kTicksPerSecond)) + " ";
    return timeCell(shortTime(server, time));
}

std::string sAzElDurationCell(const VDateTimeServer& server, int64_t ticks) {
    if (isGps(server)) return " " + formatted("%6lld", static_cast<long long>(ticks / kTicksPerSecond)) + " ";
    // Seconds are dropped, not rounded: 90 minutes and 59 seconds show as 01:30, and 25 hours as
    // 25:00.
    const long long minutes = ticks / (60 * kTicksPerSecond);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", minutes / 60, minutes % 60);
    return timeCell(buffer);
}

std::string sAzElEpochTime(const VDateTimeServer& server, const GPSTEMPS& time) {
    if (isGps(server)) return formatted("%ld", static_cast<long>(time.GetTimeOfWeek() / kTicksPerSecond));
    std::string text = shortTime(server, time);
    // The epoch line pads this text to 9 characters. A text of exactly 9 fills the column, a
    // longer one is cut to 8 and so keeps a space before the count.
    if (text.size() > 9) text.resize(8);
    return text;
}

VAzElRiSeTable::VAzElRiSeTable(const VAzElRiseSetManager& manager, const VDateTimeServer& server)
    : manager_(manager), server_(server) {
    for (int slot = 1; slot <= 61; ++slot)
        if (manager_.GetSeen().Contains(static_cast<uint8_t>(slot))) columns_.push_back(slot);
}

bool VAzElRiSeTable::BuildLines(VTextLines& lines) const {
    lines.emplace_back();
    if (columns_.empty()) {
        lines.emplace_back(lpszEpochText(kTextNoPlanning));
        return true;
    }
    std::string names = lpszEpochText(kTextPrnLabel);
    for (int slot : columns_) names += formatted("%8s", sSatelliteName(slot).c_str());
    // Overwrites the last character of the label column, so the label text has to be 12 characters
    // wide for the bar and the cells to line up.
    names[11] = '|';
    std::string separator(kLabelWidth + 8 * columns_.size(), '-');
    separator[11] = '+';
    lines.push_back(names);
    lines.push_back(separator);
    // At least one pass is written, even when no satellite rose; AddPass then fills it with the
    // never-rose cells.
    const int passes = manager_.HasThirdPass() ? 3 : manager_.HasSecondPass() ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        // The rule below a pass crosses the bar with '+' while more rows follow, and is closed
        // with '-' under the table's last row.
        const bool last = pass == passes && !manager_.HasMorePasses();
        std::string closing = separator;
        closing[11] = last ? '-' : '+';
        AddPass(lines, pass, closing);
    }
    if (manager_.HasMorePasses()) {
        // Passes past the third are kept; the table says how many there are.
        std::string more = lpszEpochText(kTextMorePassesLabel);
        for (int slot : columns_) {
            // A satellite with 5 passes shows 2 here; one with 3 or fewer gets a blank cell.
            const int extra = manager_.GetPassCount(slot) - VAzElRiseSetManager::kShownPasses;
            more += extra > 0 ? formatted(lpszEpochText(kTextMorePassesCell), extra) : kBlankCell;
        }
        lines.push_back(more);
        separator[11] = '-';
        lines.push_back(separator);
    }
    return true;
}

void VAzElRiSeTable::AddPass(VTextLines& lines, int pass, const std::string& closing) const {
    std::string rise = lpszEpochText(kTextRiseLabel), riseAz = lpszEpochText(kTextAzimuthLabel);
    std::string set = lpszEpochText(kTextSetLabel), setAz = riseAz, inView = lpszEpochText(kTextInViewLabel);
    // Only the first pass takes its azimuth cell from the text table; later passes show the bare
    // number in 3 + 3 + 2 characters.
    const char* azimuthFormat = pass == 1 ? lpszEpochText(kTextAzimuthCell) : "   %3d  ";
    for (int slot : columns_) {
        if (!manager_.GetRisen().Contains(static_cast<uint8_t>(slot))) {
            const std::string none = lpszEpochText(kTextNeverRose);
            rise += none, set += none, inView += none;
            riseAz += kBlankCell, setAz += kBlankCell;
            continue;
        }
        GPSTEMPS time;
        int azimuth = 0;
        // `time` and `azimuth` are shared by the rise and the set, so they may be read only after
        // the getter just called has returned true.
        const bool rose = manager_.GetRise(slot, pass, time, azimuth);
        rise += rose ? sAzElTimeCell(server_, time) : kBlankCell;
        riseAz += rose ? formatted(azimuthFormat, azimuth) : kBlankCell;
        const bool setFound = manager_.GetSet(slot, pass, time, azimuth);
        set += setFound ? sAzElTimeCell(server_, time) : kBlankCell;
        setAz += setFound ? formatted(azimuthFormat, azimuth) : kBlankCell;
        int64_t ticks = 0;
        const bool inViewFound = manager_.GetInView(slot, pass, ticks);
        // A satellite that has risen above the mask must have a first pass. Later passes may be
        // missing, and their cells stay blank.
        if (pass == 1 && !inViewFound) vThrowAssert(__FILE__, __LINE__);
        inView += inViewFound ? sAzElDurationCell(server_, ticks) : kBlankCell;
    }
    lines.insert(lines.end(), {rise, riseAz, kBlankLabelLine, set, setAz, kBlankLabelLine, inView, closing});
}

VAzElAzElTable::VAzElAzElTable(const VAzElRiseSetManager& manager, const VDateTimeServer& server,
                               bool useObstructions)
    : manager_(manager), server_(server), useObstructions_(useObstructions) {}

bool VAzElAzElTable::BuildLines(VTextLines& lines, VEpochIterator& epochs) const {
    std::vector<int> columns;
    for (int slot = 1; slot <= 61; ++slot)
        if (manager_.GetSeen().Contains(static_cast<uint8_t>(slot))) columns.push_back(slot);
    if (columns.empty()) return true;
    lines.emplace_back();
    std::string heading = std::string(lpszEpochText(kTextTimeHeading)) + lpszEpochText(kTextCountHeading) + " ";
    for (int slot : columns) {
        heading += formatted("   %3s  ", sSatelliteName(slot).c_str());
    }
    lines.push_back(heading);
    lines.emplace_back(heading.size(), '-');
    const double mask = manager_.GetMask();
    // The manager has already walked the epochs when it was built, so the iterator has to go back
    // to its start.
    epochs.Restart();
    while (epochs.HasMore()) {
        const VEpoch* epoch = epochs++;
        if (epoch == nullptr) vThrowAssert(__FILE__, __LINE__);
        int count = 0;
        std::string cells;
        for (int slot : columns) {
            const uint8_t prn = static_cast<uint8_t>(slot);
            const VEpochData* d = epoch->FindSatellite(prn);
            if (d == nullptr) {
                cells += lpszEpochText(kTextAbsentCell);
                continue;
            }
            const bool above = bAboveMask(d->GetElevation(), mask);
            const bool hidden = useObstructions_ && epoch->IsObstructed(prn);
            if (above && !hidden) ++count;
            // The casts cut the decimals: azimuth 123.7 and elevation 45.9 give " 123/45 ". The
            // outer spaces leave room for the brackets set below, so the width stays 8.
            std::string text = formatted(" %3d/%02d ", static_cast<int>(d->GetAzimuth()),
                                         static_cast<int>(d->GetElevation()));
            if (text.size() != 8) vThrowAssert(__FILE__, __LINE__);
            // Below the mask wins over obstructed: such a satellite shows "<...>" even when it is
            // hidden as well. Neither kind enters the count.
            if (!above) text.front() = '<', text.back() = '>';
            else if (hidden) text.front() = '[', text.back() = ']';
            cells += text;
        }
        // The prefix is 9 + 2 + 1 = 12 characters, the width of the label column. The cells are
        // joined outside formatted(), whose buffer would cut the line from seven satellites on.
        lines.push_back(formatted("%-9s%2d ", sAzElEpochTime(server_, epoch->GetTime()).c_str(), count) + cells);
    }
    return true;
}
