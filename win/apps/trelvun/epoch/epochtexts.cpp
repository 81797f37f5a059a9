#include "win/apps/trelvun/epoch/epochtexts.h"

#include <string_view>

namespace {

constexpr os::StringEntry kEntries[] = {
    {kTextDateLabel, "Date:              "},
    {kTextTimeLabel, "Time:              "},
    {kTextFrom, "From "},
    {kTextTo, " to "},
    {kTextGpsSuffix, " (GPS)"},
    {kTextUtcSuffix, " (UTC)"},
    {kTextLocalSuffix, " (Local %+.1fh)"},
    {kTextNotEnoughMemory,
     "There is not enough memory to complete epochs or DOPs computation.  Please close all other applications "
     "before trying again."},
    {kTextComputationFailed, "%s\nEpochs or DOPs computation cannot be completed."},
    {kTextNoAlmanac, "The current project does not have an almanac loaded!"},
    {kTextComputing, "Computing Epochs and DOPs..."},
    {kTextNoProgressWindow,
     "The progress window could not be shown. The computation goes on without it and cannot be cancelled."},
    {kTextZeroInterval,
     "The computation interval is 0 minutes. Set an interval of at least one minute in the project parameters."},
};

}  // namespace

std::span<const os::StringEntry> EpochStringEntries() { return kEntries; }

const char* lpszEpochText(VEpochTextId id) {
    for (const os::StringEntry& e : kEntries)
        if (e.id == id) return e.text;
    return "";
}

std::string sEpochComputationFailed(const char* reason) {
    std::string text = lpszEpochText(kTextComputationFailed);
    text.replace(text.find("%s"), 2, reason);
    return text;
}
