/*
 * Checks how a menu descriptor divides a menu's pop-ups into six groups, by counts or by
 * separators in the resource, and how merging a child's descriptor changes a frame's. Text
 * flattens a descriptor into one line, so whole menus can be compared as strings. Merges start
 * from a copy of the shared descriptor that Frame returns, which has one pop-up in each group, so
 * a replaced group is easy to tell from a kept one.
 */
#include "platform/ui/menudescr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace owl;

// The descriptor as text: each pop-up's label and items ("-" a separator),
// groups divided by " | ".
std::string Text(const TMenuDescr& descr) {
    std::string text;
    // The pop-ups of all groups lie in one flat list, so this iterator runs on from group to
    // group; counts adding up to more than the list holds would take it past the end.
    auto popup = descr.GetMenu().Items.begin();
    for (int g = 0; g < TMenuDescr::NumGroups; ++g) {
        // The bar is written for empty groups too, which keeps a pop-up's position in the text
        // tied to its group number.
        if (g) text += " |";
        for (int i = 0; i < descr.GetGroupCount(g); ++i, ++popup) {
            text += " " + popup->Text + "[";
            // The first item is known by its address and gets no comma; an item with id 0 prints
            // as "-" whatever its text.
            for (const TMenuItemRes& item : popup->Popup)
                text += (&item == &popup->Popup.front() ? "" : ",") + (item.Id ? item.Text : "-");
            text += "]";
        }
    }
    return text;
}

TMenuItemRes Popup(const std::string& text, std::vector<TMenuItemRes> items) { return {text, 0, std::move(items)}; }
TMenuItemRes Item(const std::string& text, unsigned id) { return {text, id, {}}; }

// Built once and shared, so a test copies it before merging into it.
const TMenuDescr& Frame() {
    static const TMenuDescr frame(TMenuRes{{Popup("File", {Item("Save", 1)}), Popup("Edit", {Item("Copy", 2)}),
                                            Popup("Project", {Item("Points", 3)}), Popup("View", {Item("Plots", 4)}),
                                            Popup("Window", {Item("Close", 5)}), Popup("Help", {Item("About", 6)})}},
                                  1, 1, 1, 1, 1, 1);
    return frame;
}

// Counts 1, 5, 1 over three pop-ups give the first group A, cut the 5 to the two that are left and
// leave the third group none. With separators, each one moves on a group: A is in group 0, two
// separators lead to B in group 2, three more to C in group 5.
TEST(MenuDescr, GroupsComeFromTheCountsOrTheResourcesSeparators) {
    const TMenuRes three{{Popup("A", {}), Popup("B", {}), Popup("C", {})}};
    const TMenuItemRes end{};
    const struct {
        const char* what;
        TMenuDescr descr;
        std::vector<int> counts;
    } cases[] = {
        {"counts", TMenuDescr(three, 1, 0, 1, 0, 0, 1), {1, 0, 1, 0, 0, 1}},
        {"a count past the pop-ups is cut", TMenuDescr(three, 1, 5, 1, 0, 0, 0), {1, 2, 0, 0, 0, 0}},
        {"pop-ups past the counts are help", TMenuDescr(three, 1, 0, 0, 0, 0, 0), {1, 0, 0, 0, 0, 2}},
        {"separators end groups",
         TMenuDescr(TMenuRes{{Popup("A", {}), end, end, Popup("B", {}), end, end, end, Popup("C", {})}}),
         {1, 0, 1, 0, 0, 1}},
        {"no separator: the file group", TMenuDescr(three), {3, 0, 0, 0, 0, 0}},
        {"empty", TMenuDescr(), {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> counts;
        for (int g = 0; g < TMenuDescr::NumGroups; ++g) counts.push_back(c.descr.GetGroupCount(g));
        EXPECT_EQ(counts, c.counts);
        int popups = 0;
        // An item without text is a separator, so the sum equals the list's size only if the
        // descriptor dropped them all.
        for (const TMenuItemRes& item : c.descr.GetMenu().Items) popups += !item.Text.empty();
        EXPECT_EQ(static_cast<size_t>(popups), c.descr.GetMenu().Items.size()) << "no separator is kept";
    }
}

TEST(MenuDescr, IsMadeFromTheModulesMenuResource) {
    TModule module("menus");
    module.AddMenu(104, TMenuRes{{Popup("File", {Item("Save", 1)}), {}, {}, {}, Popup("View", {Item("GDOP", 150)})}});
    EXPECT_EQ(Text(TMenuDescr(104, &module)), " File[Save] | | | View[GDOP] | |");
    // The three separators in the resource use up no count: File goes to the fourth group and View
    // to the sixth.
    EXPECT_EQ(Text(TMenuDescr(104, 0, 0, 0, 1, 0, 1, &module)), " | | | File[Save] | | View[GDOP]")
        << "counts given count the resource's pop-ups";
    EXPECT_TRUE(TMenuDescr(105, &module).IsEmpty()) << "no such resource";
}

// A merge takes each group the child has pop-ups in and keeps the frame's
// other groups. A child's pop-up named like the frame's in the same group
// adds its new commands to it after a separator.
TEST(MenuDescr, MergeTakesTheChildsGroupsAndKeepsTheOthers) {
    // In the first case the child's counts 0, 1, 0, 2, 0, 0 replace Edit with Format and View with
    // Data and Chart, while Project stays because the child has nothing there. In the second,
    // Plots is already in the frame's View, so only Curve is added.
    const struct {
        const char* what;
        TMenuDescr child;
        std::string merged;
    } cases[] = {
        {"edit and object groups replaced",
         TMenuDescr(TMenuRes{{Popup("Format", {Item("Bold", 7)}), Popup("Data", {Item("Export", 8)}),
                              Popup("Chart", {Item("Axes", 9)})}},
                    0, 1, 0, 2, 0, 0),
         " File[Save] | Format[Bold] | Project[Points] | Data[Export] Chart[Axes] | Window[Close] | Help[About]"},
        {"a pop-up of the same name joins",
         TMenuDescr(TMenuRes{{Popup("View", {Item("Curve", 10), Item("Plots", 4)}), Popup("Window", {Item("All", 11)})}},
                    0, 0, 0, 1, 1, 0),
         " File[Save] | Edit[Copy] | Project[Points] | View[Plots,-,Curve] | Window[Close,-,All] | Help[About]"},
        {"nothing new: no separator", TMenuDescr(TMenuRes{{Popup("View", {Item("Plots", 4)})}}, 0, 0, 0, 1, 0, 0),
         " File[Save] | Edit[Copy] | Project[Points] | View[Plots] | Window[Close] | Help[About]"},
        {"a child without groups", TMenuDescr(),
         " File[Save] | Edit[Copy] | Project[Points] | View[Plots] | Window[Close] | Help[About]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMenuDescr merged = Frame();
        merged.Merge(c.child);
        EXPECT_EQ(Text(merged), c.merged);
    }
    TMenuDescr twice = Frame();
    twice.Merge(cases[1].child);
    twice.Merge(cases[1].child);
    EXPECT_EQ(Text(twice), cases[1].merged) << "a second merge of the same child adds nothing";
}

}  // namespace
