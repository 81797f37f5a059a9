/*
 * Decides whether a configuration may be saved and proposes names for new ones. vCheckGroup runs
 * its checks in order and returns the first failure, with hints on where to send the user.
 */
#include "win/apps/dunmoth/quintabe/editors/groupcheck.h"

#include <algorithm>
#include <cstdio>

#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

bool boBlank(char c) { return c == ' ' || c == '\t'; }

// Names are compared exactly, including case. CMRPLUS, RTCM1004 and RTCM1006 count only in the
// other dialect's table.
constexpr const char* kPlainRtkLogs[] = {"CMROBS", "CMRREF", "RTCAOBS", "RTCAREF",
                                         "RTCM1",  "RTCM3",  "RTCM22",  "RTCM1819"};
constexpr const char* kIsRtkLogs[] = {"CMROBS", "CMRPLUS",  "CMRREF",   "RTCAOBS", "RTCAREF", "RTCM1",
                                      "RTCM1819", "RTCM1004", "RTCM1006", "RTCM22",  "RTCM3"};

}  // namespace

std::string sGroupNameFromEdit(const std::string& editText) {
    // The cut comes before the trim, so leading blanks use up characters: two blanks and
    // "CONFIG01" give "CONFIG0". Text of blanks alone becomes empty.
    const std::string read = editText.substr(0, kGroupNameReadChars);
    const auto first = std::find_if_not(read.begin(), read.end(), boBlank);
    return std::string(first, read.end());
}

unsigned uCheckGroupName(const std::string& editText) {
    const std::string name = sGroupNameFromEdit(editText);
    if (name.empty())
        return kTextNoGroupName;
    if (name[0] >= '0' && name[0] <= '9')
        return kTextGroupNameDigit;
    if (std::any_of(name.begin(), name.end(), boBlank))
        return kTextGroupNameBlank;
    return 0;
}

bool boIsRtkLog(const std::string& logName, bool plainDialect) {
    auto is = [&](const auto& table) { return std::find(std::begin(table), std::end(table), logName) != std::end(table); };
    return plainDialect ? is(kPlainRtkLogs) : is(kIsRtkLogs);
}

VGroupCheck vCheckGroup(const VGroupCheckInput& input) {
    if (unsigned message = uCheckGroupName(input.editText))
        return {message, 0, true, false};
    if (input.logNames.empty())
        return {kTextNeedOneLog};
    const auto& logs = input.logNames;
    if (input.noPosition &&
        std::any_of(logs.begin(), logs.end(), [&](const std::string& n) { return boIsRtkLog(n, input.plainDialect); }))
        return {kTextRtkNeedsPosition, 0, false, true};
    // With no position chosen, RTCM1819 has already been reported above as an RTK log; this check
    // catches the remaining case, such as an averaged position.
    const bool rtcm1819 = input.plainDialect && std::find(logs.begin(), logs.end(), "RTCM1819") != logs.end();
    if (rtcm1819 && !input.fixedKnownPosition)
        return {kTextRtcm1819NeedsKnownPosition, kTextRtcm1819Caption};
    return {};
}

std::string VGroupNameCounter::Propose(const std::function<bool(const std::string&)>& taken) {
    char name[16];
    // Bounded: a store that claims every name gets the last one tried.
    for (int tries = 0; tries < 10000; ++tries) {
        // The counter advances even when the name is taken or later unused, so numbers are not
        // offered twice. 7 gives "Config07", 100 gives "Config100".
        std::snprintf(name, sizeof name, "Config%02d", next_++);
        if (!taken(name))
            break;
    }
    return name;
}

VGroupNameCounter& VGroupNameCounter::Program() {
    static VGroupNameCounter counter;
    return counter;
}
