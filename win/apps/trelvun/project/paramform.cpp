/*
 * Converts between a parameters record and the texts and flags the dialog shows, and decides what
 * is accepted. FromParameters and ToParameters are opposites: satellites in the record's set
 * appear as boxes not rejected, and the reverse. ToParameters checks mask, interval and span in
 * that order and reports only the first failure.
 */
#include "win/apps/trelvun/project/paramform.h"

#include <charconv>

#include "win/apps/trelvun/project/projtexts.h"

namespace {

// 24 hours exactly still passes, as the check refuses only a longer span.
constexpr int64_t kMaxSpanTicks = int64_t{24} * 3600 * kTicksPerSecond;

// A whole number within [low, high] written with digits only (blanks around
// it allowed).
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    int value = 0;
    auto r = std::from_chars(text.data() + b, text.data() + e + 1, value);
    // The number must reach the last non-blank character: " 15 " gives 15, while "15x" stops early
    // and is refused. from_chars takes no plus sign and reports a number too big for int; a minus
    // sign is read, but the result falls below low.
    if (r.ec != std::errc() || r.ptr != text.data() + e + 1 || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

std::string VParametersForm::SlotLabel(int slot) {
    // Slot 37 is G37 and slot 38 is R1, since 38 - 37 = 1.
    return slot <= kGpsBoxes ? "G" + std::to_string(slot) : "R" + std::to_string(slot - kGpsBoxes);
}

std::vector<std::string> VParametersForm::MaskChoices() {
    std::vector<std::string> out;
    for (int d = 0; d <= 90; d += 5) out.push_back(std::to_string(d));
    return out;
}

std::vector<std::string> VParametersForm::IntervalChoices() { return {"1", "2", "5", "10", "15", "30", "45", "60"}; }

VParametersForm VParametersForm::FromParameters(const VSkyvaneParameters& p) {
    VParametersForm f;
    f.begin = p.begin;
    f.end = p.end;
    f.mask = std::to_string(p.elevationMask);
    f.interval = std::to_string(p.interval);
    for (int slot = 1; slot <= kBoxes; ++slot) f.rejected[slot - 1] = !p.satellites.Contains(static_cast<uint8_t>(slot));
    f.healthyOnly = p.skipUnhealthy != 0;
    return f;
}

bool VParametersForm::IsBoxEnabled(const VAlmanac& almanac, int slot, bool healthyOnly) {
    auto n = static_cast<unsigned short>(slot);
    return almanac.IsValid(n) && !(healthyOnly && !almanac.IsHealthy(n));
}

bool VParametersForm::IsUnhealthy(const VAlmanac& almanac, int slot) {
    auto n = static_cast<unsigned short>(slot);
    return almanac.IsValid(n) && !almanac.IsHealthy(n);
}

VParametersForm::Result VParametersForm::ToParameters(const VSkyvaneParameters& base) const {
    Result r;
    auto maskValue = WholeNumber(mask, 0, 90);
    if (!maskValue) {
        r.message = "The elevation mask must be a whole number of degrees from 0 to 90.";
        return r;
    }
    auto intervalValue = WholeNumber(interval, 1, 60);
    if (!intervalValue) {
        r.message = "The computation interval must be a whole number of minutes from 1 to 60.";
        return r;
    }
    // Ticks count across weeks, so a span over a week's end needs no special case.
    const int64_t span = end.Ticks() - begin.Ticks();
    if (span <= 0 || span > kMaxSpanTicks) {
        r.message = lpszProjectText(span <= 0 ? kTextEndBeforeStart : kTextSpanTooLong);
        r.spanError = true;
        return r;
    }
    VSkyvaneParameters p = base;
    p.begin = begin;
    p.end = end;
    p.elevationMask = static_cast<uint16_t>(*maskValue);
    p.interval = static_cast<uint16_t>(*intervalValue);
    // The set starts as the base's copy, so each slot is added or removed explicitly; doing only
    // one would leave old choices standing.
    for (int slot = 1; slot <= kBoxes; ++slot) {
        if (rejected[slot - 1]) p.satellites.Remove(static_cast<uint8_t>(slot));
        else p.satellites.Add(static_cast<uint8_t>(slot));
    }
    p.skipUnhealthy = healthyOnly ? 1 : 0;
    r.parameters = p;
    return r;
}
