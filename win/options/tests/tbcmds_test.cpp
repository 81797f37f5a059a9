#include "win/options/tbcmds.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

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

std::vector<int> Commands(const std::vector<VToolbarCustomizer::Entry>& entries) {
    std::vector<int> out;
    for (const auto& e : entries)
        out.push_back(e.command);
    return out;
}

TEST(ToolbarCustomizer, ListsFromMain) {
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    VToolbarCustomizer fresh(table, std::nullopt);
    EXPECT_EQ(fresh.Commands(), kDefault);
    EXPECT_EQ(Commands(fresh.Available()), (std::vector<int>{1, 110, 131, 133, 138, 170}));
    EXPECT_EQ(fresh.Available()[0].text, "Spacer");
    EXPECT_EQ(fresh.Contents()[0].text, "New project");
    EXPECT_EQ(fresh.ContentsSel(), 0);
    EXPECT_FALSE(fresh.Modified());

    VToolbarCustomizer empty(table, std::string("0"));
    EXPECT_TRUE(empty.Contents().empty());
    EXPECT_EQ(empty.ContentsSel(), -1);
    EXPECT_EQ(empty.Available().size(), 20u);

    VToolbarCustomizer none(std::span<const VToolbarCommand>{}, std::nullopt);
    EXPECT_EQ(Commands(none.Available()), std::vector<int>{1});
    EXPECT_TRUE(none.Contents().empty());
}

TEST(ToolbarCustomizer, MovesKeepBothListsConsistent) {
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    VToolbarCustomizer c(table, std::string("160,161,0"));
    ASSERT_EQ(Commands(c.Available()).size(), 18u);

    c.SelectAvailable(0);  // the spacer stays available
    c.SelectContents(1);
    ASSERT_TRUE(c.Insert());
    EXPECT_EQ(c.Commands(), (std::vector<int>{160, 1, 161}));
    EXPECT_EQ(c.ContentsSel(), 1);
    EXPECT_EQ(c.Available()[0].command, 1);
    EXPECT_TRUE(c.Modified());

    const int last = static_cast<int>(c.Available().size()) - 1;
    const int lastCommand = c.Available()[last].command;
    c.SelectAvailable(last);
    c.SelectContents(-1);
    ASSERT_TRUE(c.Insert());  // at the end when nothing is selected
    EXPECT_EQ(c.Commands().back(), lastCommand);
    EXPECT_EQ(c.AvailableSel(), last - 1);

    c.SelectContents(1);
    ASSERT_TRUE(c.Remove());  // a removed spacer is not listed twice
    EXPECT_EQ(Commands(c.Available())[0], 1);
    EXPECT_EQ(std::ranges::count(Commands(c.Available()), 1), 1);

    c.SelectContents(0);
    EXPECT_FALSE(c.Up());
    ASSERT_TRUE(c.Down());
    EXPECT_EQ(c.Commands(), (std::vector<int>{161, 160, lastCommand}));
    EXPECT_EQ(c.ContentsSel(), 1);
    c.SelectContents(2);
    EXPECT_FALSE(c.Down());

    while (!c.Contents().empty()) {
        c.SelectContents(0);
        ASSERT_TRUE(c.Remove());
    }
    EXPECT_FALSE(c.Remove());
    EXPECT_EQ(c.ListText(), "0");
    EXPECT_EQ(c.Available().size(), 20u);
}

}  // namespace
