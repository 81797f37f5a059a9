// The checks of a configuration before it is saved, and the names proposed
// for new ones.

#include "win/apps/dunmoth/quintabe/editors/groupcheck.h"

#include <set>

#include <gtest/gtest.h>

#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

// Message 0 means the name passes. The digit check looks past leading blanks: " 9x" is refused and
// would be read as "9x". A tab inside the name counts as a blank, just as a space does.
TEST(GroupName, RefusesEmptyDigitLeadingAndBlankNames) {
    struct Case {
        const char* text;
        unsigned message;
        const char* saved;
    } cases[] = {
        {"Static", 0, "Static"},
        {"  Lead", 0, "Lead"},  // leading blanks pass and are not saved
        {"", kTextNoGroupName, ""},
        {"    ", kTextNoGroupName, ""},
        {"1Static", kTextGroupNameDigit, "1Static"},
        {" 9x", kTextGroupNameDigit, "9x"},
        {"My Base", kTextGroupNameBlank, "My Base"},
        {"Base\t2", kTextGroupNameBlank, "Base\t2"},
        {"ABCDEFGHIJKL", 0, "ABCDEFGHI"},  // what is read of the edit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uCheckGroupName(c.text), c.message) << c.text;
        EXPECT_EQ(sGroupNameFromEdit(c.text), c.saved) << c.text;
    }
}

// The input holds the name, whether the dialect is the plain one, the logs, and then the flags for
// no position and for a known position. Some cases break two rules at once, so the message tells
// which check ran first: "1Base" without logs reports the digit, not the missing log.
TEST(GroupCheck, RunsTheChecksInTheirOrder) {
    struct Case {
        const char* what;
        VGroupCheckInput input;
        unsigned message;
        bool focusName, showPosition;
    } cases[] = {
        {"a plain configuration", {"Base", true, {"RGED", "RTCAOBS"}, false, false}, 0, false, false},
        {"the name before the logs", {"1Base", true, {}, true, false}, kTextGroupNameDigit, true, false},
        {"no logs", {"Base", true, {}, true, false}, kTextNeedOneLog, false, false},
        {"RTK without a position", {"Base", true, {"RGED", "RTCAOBS"}, true, false}, kTextRtkNeedsPosition, false, true},
        {"IS RTK log without a position", {"Base", false, {"CMRPLUS"}, true, false}, kTextRtkNeedsPosition, false, true},
        {"CMRPLUS is no plain log", {"Base", true, {"CMRPLUS"}, true, false}, 0, false, false},
        {"no RTK log needs no position", {"Base", true, {"RGED", "REPB"}, true, false}, 0, false, false},
        {"RTCM1819 averaged", {"Base", true, {"RTCM1819"}, false, false}, kTextRtcm1819NeedsKnownPosition, false, false},
        {"RTCM1819 known", {"Base", true, {"RTCM1819"}, false, true}, 0, false, false},
        {"RTCM1819 under IS", {"Base", false, {"RTCM1819"}, false, false}, 0, false, false},
        {"RTK check before RTCM1819", {"Base", true, {"RTCM1819"}, true, false}, kTextRtkNeedsPosition, false, true},
    };
    for (const Case& c : cases) {
        const VGroupCheck check = vCheckGroup(c.input);
        EXPECT_EQ(check.message, c.message) << c.what;
        EXPECT_EQ(check.focusName, c.focusName) << c.what;
        EXPECT_EQ(check.showPosition, c.showPosition) << c.what;
        // Only the RTCM1819 message brings a caption of its own; with the others the field stays
        // 0.
        EXPECT_EQ(check.caption, c.message == kTextRtcm1819NeedsKnownPosition ? kTextRtcm1819Caption : 0u) << c.what;
    }
}

TEST(GroupNameCounter, ProposesTheNextFreeNameAndNeverGoesBack) {
    std::set<std::string> listed{"Config01", "Config02"};
    // Captures the set by reference, so the clear() further down changes its answers.
    auto taken = [&](const std::string& name) { return listed.count(name) > 0; };
    VGroupNameCounter counter;
    EXPECT_EQ(counter.Propose(taken), "Config03");
    listed.clear();
    // Config03 is free again here, as nothing is listed, but it was proposed once and the counter
    // has moved past it.
    EXPECT_EQ(counter.Propose(taken), "Config04");
    // With every name reported as taken the search must still end. Only the prefix is checked, not
    // which number comes back.
    EXPECT_EQ(counter.Propose([](const std::string&) { return true; }).substr(0, 6), "Config");
}

}  // namespace
