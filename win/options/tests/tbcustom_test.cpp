/*
 * Exercises the model behind customizing a tool bar: one list of available commands, one of the
 * bar's contents, and a selection in each. Insert and Remove move an entry between the lists, Up
 * and Down reorder the contents, and ListText gives the text to store. A command sits in just one
 * list at a time, except the spacer, which stays available however many are used.
 */
#include "win/options/tbcustom.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const std::vector<int> kDefault{24331, 24332, 24333, 1, 24337, 1, 125, 194, 1, 132, 130, 1, 160, 161, 163, 164, 165, 162};

std::vector<int> Commands(const std::vector<VOwnerDrawCommandData>& entries) {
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
    EXPECT_EQ(fresh.Available()[0].GetText(), "Spacer");
    EXPECT_EQ(fresh.Contents()[0].GetText(), "New project");
    EXPECT_EQ(fresh.ContentsSel(), 0);
    EXPECT_FALSE(fresh.Modified());

    VToolbarCustomizer empty(table, std::string("0"));
    EXPECT_TRUE(empty.Contents().empty());
    EXPECT_EQ(empty.ContentsSel(), -1);
    // With nothing on the bar, the available list holds the 14 commands of the default, the 5
    // others and the spacer: 20 entries.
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
    // The new entry goes in before the selected one and takes over the selection, so 161 moves
    // from index 1 to 2.
    EXPECT_EQ(c.ContentsSel(), 1);
    EXPECT_EQ(c.Available()[0].command, 1);
    EXPECT_TRUE(c.Modified());

    const int last = static_cast<int>(c.Available().size()) - 1;
    const int lastCommand = c.Available()[last].command;
    c.SelectAvailable(last);
    c.SelectContents(-1);
    ASSERT_TRUE(c.Insert());  // at the end when nothing is selected
    EXPECT_EQ(c.Commands().back(), lastCommand);
    // The inserted command has left the available list, so the selection falls back to the new
    // last entry.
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

    // Taking everything off must bring each command back exactly once, which restores the count of
    // 20.
    while (!c.Contents().empty()) {
        c.SelectContents(0);
        ASSERT_TRUE(c.Remove());
    }
    EXPECT_FALSE(c.Remove());
    EXPECT_EQ(c.ListText(), "0");
    EXPECT_EQ(c.Available().size(), 20u);
}

}  // namespace
