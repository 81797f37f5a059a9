/*
 * Pins down how a tool bar list is read from text and written back. The list is comma-separated
 * command numbers closed by a 0, read against the table that ToolbarCommandsTable returns. The
 * tests need no order, since each one fetches its own table.
 */
#include "win/options/tbcmds.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The expected default order; the value 1 is the spacer and may appear repeatedly, here four
// times.
const std::vector<int> kDefault{24331, 24332, 24333, 1, 24337, 1, 125, 194, 1, 132, 130, 1, 160, 161, 163, 164, 165, 162};

TEST(ToolbarList, OneReadingOfMain) {
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    struct Case {
        std::optional<std::string> main;
        std::vector<int> commands;
    } cases[] = {
        {std::nullopt, kDefault},
        {"0", {}},
        {" 0 ", {}},
        {"160,0,161", {160}},  // a 0 ends the list
        {"160, 1 ,161,0", {160, 1, 161}},
        {"160 161\n110,0", {160, 161, 110}},
        {"9999,0", kDefault},  // nothing known: the default tool bar
        {"", kDefault},
        {"abc,161,x,0", {161}},
        {"2,161,2,0", {161}},
        {"1,0", {1}},
        {"00,161", {}},
    };
    // An explicit 0 gives an empty bar, while a missing text, an empty one or one with only
    // unknown numbers falls back to the default.
    for (const Case& c : cases)
        EXPECT_EQ(ParseToolbarList(c.main, table), c.commands) << c.main.value_or("(missing)");
}

TEST(ToolbarList, TextRoundTripsAndIsBounded) {
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    EXPECT_EQ(sToolbarListText({}), "0");
    EXPECT_EQ(sToolbarListText({160, 1, 161}), "160,1,161,0");
    EXPECT_EQ(ParseToolbarList(sToolbarListText(kDefault), table), kDefault);
    const std::vector<int> many(200, 24331);
    const std::string text = sToolbarListText(many);
    // All 200 entries would need 1201 characters, so the text is cut, yet it must still end in
    // ",0".
    EXPECT_LE(text.size(), 602u);
    EXPECT_EQ(text.substr(text.size() - 2), ",0");
}

TEST(ToolbarList, TableHasTheDefaultsAndTheRest) {
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    EXPECT_TRUE(ToolbarCommandsTable(201).empty());
    EXPECT_EQ(DefaultToolbar(table), kDefault);
    ASSERT_NE(FindToolbarCommand(table, 170), nullptr);
    EXPECT_EQ(sToolbarText(FindToolbarCommand(table, 170)->description), "Setup options");
    EXPECT_EQ(FindToolbarCommand(table, 1), nullptr);
    EXPECT_EQ(FindToolbarCommand(table, 2), nullptr);
}

}  // namespace
