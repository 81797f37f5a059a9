#pragma once
// The rules of the parameters dialog, apart from its window: what the
// controls show for a record, which satellite boxes are enabled, and whether
// the entries make a record (span over 0 and at most 24 hours, mask 0-90
// degrees, interval 1-60 whole minutes). The dialog only moves values
// between its controls and this form.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "indep/almanac/almanac/almanac.h"
#include "win/apps/trelvun/epoch/skyparams.h"

struct VParametersForm {
    static constexpr int kGpsBoxes = 37;
    static constexpr int kGlonassBoxes = 24;
    static constexpr int kBoxes = kGpsBoxes + kGlonassBoxes;

    GPSTEMPS begin, end;
    std::string mask, interval;
    std::array<bool, kBoxes> rejected{};  // by slot - 1
    bool healthyOnly = true;

    // The box label of a slot 1-61: "G1".."G37", "R1".."R24".
    static std::string SlotLabel(int slot);
    static std::vector<std::string> MaskChoices();      // "0", "5", ... "90"
    static std::vector<std::string> IntervalChoices();  // whole minutes

    static VParametersForm FromParameters(const VSkyvaneParameters& parameters);
    // A box can be changed when the almanac has a valid record for the slot,
    // and, with healthyOnly, the record is healthy.
    static bool IsBoxEnabled(const VAlmanac& almanac, int slot, bool healthyOnly);
    // A valid record that is not healthy: its label takes the warning colour.
    static bool IsUnhealthy(const VAlmanac& almanac, int slot);

    // The record the entries make (starting from `base` for what the form does
    // not show), or the message that tells the user what to change.
    struct Result {
        std::optional<VSkyvaneParameters> parameters;
        std::string message;
        bool spanError = false;  // the message is about the span
    };
    Result ToParameters(const VSkyvaneParameters& base) const;
};
